// What an output path asks for, chosen by its extension before any work starts.
#pragma once

#include <optional>
#include <string>

namespace fx::player {

enum class OutputFormat {
    Png,          // one picture: the last frame
    PngSequence,  // "out/%04d.png", numbered from 1
    H264,         // .mp4, yuv420p
    ProRes4444,   // .mov with alpha
    Hap,          // .mov with --codec hap
    HapAlpha,     // .mov with --codec hap-alpha
};

bool keepsAlpha(OutputFormat format);
bool isVideo(OutputFormat format);

// `codec` is empty or one of "prores", "hap", "hap-alpha" (for .mov). nullopt with a reason the
// user can act on when the extension or codec is unknown or this build cannot write it.
std::optional<OutputFormat> outputFormatFor(const std::string& path, const std::string& codec, std::string& error);

// True when the path's extension is `extension` (".png"), in any letter case.
bool hasExtension(const std::string& path, const std::string& extension);

}  // namespace fx::player
