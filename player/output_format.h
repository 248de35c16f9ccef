// What an output path asks for, chosen by its extension (and --codec, --format) before any
// work starts.
#pragma once

#include <optional>
#include <string>

namespace fx::player {

enum class Container {
    Png,          // one picture: the last frame
    PngSequence,  // "out/%04d.png", numbered from 1
    Mp4,
    Mov,
    Matroska,     // .mkv, or a stream on standard output
    WebM,
    Nut,          // a stream on standard output only
};

enum class VideoCodec { None, H264, ProRes4444, Hap, HapAlpha, FFV1, VP9 };

struct OutputFormat {
    Container container;
    VideoCodec codec;
    bool toStandardOutput = false;  // "-o -"

    bool operator==(const OutputFormat& other) const {
        return container == other.container && codec == other.codec && toStandardOutput == other.toStandardOutput;
    }
};

bool keepsAlpha(OutputFormat format);
bool isVideo(OutputFormat format);
bool takesSound(OutputFormat format);
bool takesCrf(OutputFormat format);
// Width and height must be multiples of this (chroma subsampling, HAP's blocks).
int sizeMultiple(OutputFormat format);
// False with a message naming `path` when the format's codec cannot take width x height.
bool checkSizeFor(OutputFormat format, const std::string& path, int width, int height, std::string& error);

// `codec` is empty or a --codec name; `streamFormat` is --format, for "-" (standard output).
// nullopt with a reason the user can act on when the combination is unknown or this build
// cannot write it.
std::optional<OutputFormat> outputFormatFor(const std::string& path, const std::string& codec,
                                            const std::string& streamFormat, std::string& error);

// True when the path's extension is `extension` (".png"), in any letter case.
bool hasExtension(const std::string& path, const std::string& extension);

}  // namespace fx::player
