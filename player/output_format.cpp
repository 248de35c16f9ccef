/*
 * Works out, before any rendering, what an output path asks for. outputFormatFor first picks a
 * container through containerFor. For "-" that comes from --format; otherwise it comes from the
 * path's extension, and a '%' conversion in a .png name makes it a sequence. It then picks a codec
 * through codecFor from kContainerCodecs, and last checks that this build can write video. The
 * small predicates and checkSizeFor then answer questions about the chosen OutputFormat: whether
 * it keeps alpha, takes sound or a CRF, and which frame sizes its codec accepts.
 */
#include "player/output_format.h"

#include "player/sequence_pattern.h"
#include "player/video_file.h"

#include <algorithm>
#include <cctype>

namespace fx::player {
namespace {

struct CodecName {
    const char* name;
    VideoCodec codec;
};

// The codecs each container takes, its default first.
struct ContainerCodecs {
    Container container;
    const char* what;  // for messages
    // Rows with fewer than three codecs leave the rest zero-initialised, so a null name ends the
    // list in codecFor.
    CodecName codecs[3];
};

const ContainerCodecs kContainerCodecs[] = {
    {Container::Mp4, ".mp4", {{"h264", VideoCodec::H264}}},
    {Container::Mov, ".mov", {{"prores", VideoCodec::ProRes4444}, {"hap", VideoCodec::Hap}, {"hap-alpha", VideoCodec::HapAlpha}}},
    {Container::Matroska, ".mkv and matroska", {{"h264", VideoCodec::H264}, {"ffv1", VideoCodec::FFV1}}},
    {Container::WebM, ".webm", {{"vp9", VideoCodec::VP9}}},
    {Container::Nut, "nut", {{"h264", VideoCodec::H264}, {"ffv1", VideoCodec::FFV1}}},
};

// An empty `codec` takes the row's first entry, the default. A name not in the row gives an error
// listing every name the container takes, as in "--codec vp9 does not go into .mp4; choose h264".
// A container with no row, such as the PNG ones, gets the video-only message.
std::optional<VideoCodec> codecFor(Container container, const std::string& codec, std::string& error) {
    for (const ContainerCodecs& entry : kContainerCodecs) {
        if (entry.container != container) continue;
        std::string names;
        for (const CodecName& candidate : entry.codecs) {
            if (!candidate.name) break;
            if (codec.empty() || codec == candidate.name) return candidate.codec;
            names += std::string(names.empty() ? "" : ", ") + candidate.name;
        }
        error = "--codec " + codec + " does not go into " + entry.what + "; choose " + names;
        return std::nullopt;
    }
    error = "--codec applies to video outputs only";
    return std::nullopt;
}

std::optional<Container> containerFor(const std::string& path, const std::string& streamFormat, std::string& error) {
    // Standard output has no extension, so --format alone decides; any other value, including
    // none, is refused here.
    if (path == "-") {
        if (streamFormat == "nut") return Container::Nut;
        if (streamFormat == "matroska") return Container::Matroska;
        error = "-o - writes a stream to standard output: add --format nut or --format matroska";
        return std::nullopt;
    }
    if (!streamFormat.empty()) {
        error = "--format applies to -o - only; a file's format comes from its extension";
        return std::nullopt;
    }
    // "out.png" is one picture and "out/%04d.png" a sequence; parse fills `error` when the
    // conversion is malformed, such as "%4d".
    if (hasExtension(path, ".png")) {
        if (!SequencePattern::looksLikePattern(path)) return Container::Png;
        if (!SequencePattern::parse(path, error)) return std::nullopt;
        return Container::PngSequence;
    }
    const std::pair<const char*, Container> extensions[] = {
        {".mp4", Container::Mp4}, {".mov", Container::Mov}, {".mkv", Container::Matroska}, {".webm", Container::WebM}};
    for (const auto& [extension, container] : extensions)
        if (hasExtension(path, extension)) return container;
    error = "cannot tell the format of '" + path +
            "' from its extension: use .mp4, .mov, .mkv, .webm, .png or a sequence such as out/%04d.png";
    return std::nullopt;
}

}  // namespace

bool keepsAlpha(OutputFormat format) {
    return format.codec != VideoCodec::H264 && format.codec != VideoCodec::Hap;
}

bool isVideo(OutputFormat format) { return format.codec != VideoCodec::None; }

bool takesSound(OutputFormat format) { return isVideo(format); }

bool takesCrf(OutputFormat format) { return format.codec == VideoCodec::H264 || format.codec == VideoCodec::VP9; }

int sizeMultiple(OutputFormat format) {
    switch (format.codec) {
    case VideoCodec::H264:
    case VideoCodec::VP9: return 2;
    case VideoCodec::Hap:
    case VideoCodec::HapAlpha: return 4;
    default: return 1;
    }
}

bool checkSizeFor(OutputFormat format, const std::string& path, int width, int height, std::string& error) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const int multiple = sizeMultiple(format);
    // A 1001x600 render fails for H.264 and VP9 (multiple 2) and for HAP (multiple 4), while
    // ProRes, FFV1 and PNG take any size.
    if (width % multiple != 0 || height % multiple != 0) {
        error = "-o '" + path + "': its codec needs a width and height divisible by " + std::to_string(multiple) +
                ", the render is " + size + " (choose another with --size, or -1 for one side to keep the aspect)";
        return false;
    }
    // H.264's highest level takes this many macroblocks of 16 x 16 a frame (8192x4320 is 138,240);
    // the encoder goes beyond it with a warning, into a file no player is bound to play.
    constexpr long kH264Macroblocks = 139264;
    // Each side is rounded up to whole macroblocks and the product taken in long. 1920x1080 is 120
    // x 68 = 8160, well inside the limit, while 16384x8640 is 1024 x 540 = 552960 and is refused,
    // for H.264 only.
    const long macroblocks = long((width + 15) / 16) * ((height + 15) / 16);
    if (format.codec != VideoCodec::H264 || macroblocks <= kH264Macroblocks) return true;
    error = "-o '" + path + "': H.264 takes frames of up to " + std::to_string(kH264Macroblocks) +
            " macroblocks of 16x16 pixels (8192x4320 is 138240), the render is " + size + " (" +
            std::to_string(macroblocks) + "); choose a smaller --size, or .mov or .mkv --codec ffv1";
    return false;
}

bool hasExtension(const std::string& path, const std::string& extension) {
    // Compares from the end backwards, folding each byte to lower case as unsigned char, so
    // "CLIP.MP4" has the extension ".mp4" and a path shorter than the extension never does.
    return path.size() >= extension.size() &&
           std::equal(extension.rbegin(), extension.rend(), path.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::optional<OutputFormat> outputFormatFor(const std::string& path, const std::string& codec,
                                            const std::string& streamFormat, std::string& error) {
    const std::optional<Container> container = containerFor(path, streamFormat, error);
    if (!container) return std::nullopt;
    // A PNG container returns before any codec is chosen and keeps VideoCodec::None, which isVideo
    // reads as a picture output.
    OutputFormat format{*container, VideoCodec::None, path == "-"};
    if (*container == Container::Png || *container == Container::PngSequence) {
        if (!codec.empty()) {
            error = "--codec applies to video outputs only";
            return std::nullopt;
        }
        return format;
    }
    const std::optional<VideoCodec> videoCodec = codecFor(*container, codec, error);
    if (!videoCodec) return std::nullopt;
    format.codec = *videoCodec;
    // The codec is checked first, so a wrong --codec is reported even by a build that cannot write
    // video at all.
    if (!videoFilesSupported()) {
        error = "this ffgl-render was built without FFmpeg: it writes .png pictures and sequences only";
        return std::nullopt;
    }
    return format;
}

}  // namespace fx::player
