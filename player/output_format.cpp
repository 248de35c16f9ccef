#include "player/output_format.h"

#include "player/sequence_pattern.h"
#include "player/video_file.h"

#include <algorithm>
#include <cctype>

namespace fx::player {
bool keepsAlpha(OutputFormat format) { return format != OutputFormat::H264 && format != OutputFormat::Hap; }

bool isVideo(OutputFormat format) { return format != OutputFormat::Png && format != OutputFormat::PngSequence; }

bool hasExtension(const std::string& path, const std::string& extension) {
    return path.size() >= extension.size() &&
           std::equal(extension.rbegin(), extension.rend(), path.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::optional<OutputFormat> outputFormatFor(const std::string& path, const std::string& codec, std::string& error) {
    std::optional<OutputFormat> format;
    if (hasExtension(path, ".png")) {
        format = SequencePattern::looksLikePattern(path) ? OutputFormat::PngSequence : OutputFormat::Png;
        if (*format == OutputFormat::PngSequence && !SequencePattern::parse(path, error)) return std::nullopt;
    } else if (hasExtension(path, ".mp4")) {
        format = OutputFormat::H264;
    } else if (hasExtension(path, ".mov")) {
        if (codec.empty() || codec == "prores") format = OutputFormat::ProRes4444;
        else if (codec == "hap") format = OutputFormat::Hap;
        else if (codec == "hap-alpha") format = OutputFormat::HapAlpha;
        else {
            error = "unknown codec '" + codec + "' for .mov; choose prores, hap or hap-alpha";
            return std::nullopt;
        }
    } else {
        error = "cannot tell the format of '" + path +
                "' from its extension; use .mp4, .mov, .png or a sequence such as out/%04d.png";
        return std::nullopt;
    }
    if (!codec.empty() && *format != OutputFormat::ProRes4444 && *format != OutputFormat::Hap &&
        *format != OutputFormat::HapAlpha) {
        error = "--codec applies to .mov outputs only";
        return std::nullopt;
    }
    if (isVideo(*format) && !videoFilesSupported()) {
        error = "this ffgl-render was built without FFmpeg: it writes .png pictures and sequences only";
        return std::nullopt;
    }
    return format;
}

}  // namespace fx::player
