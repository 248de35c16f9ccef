/*
 * Connects the public video openers to the FFmpeg-backed decoder and encoder. Each opener calls
 * routeLibraryLog, builds its object and lets it open itself. It hands the object out only if
 * opening succeeded; otherwise `error` holds the reason.
 */
#include "player/video_file.h"

#include "player/ffmpeg_log.h"
#include "player/video_decoder.h"
#include "player/video_encoder.h"

namespace fx::player {

bool videoFilesSupported() { return true; }

std::unique_ptr<FrameSource> openVideoSource(const std::string& path, const Section& section, bool withSound,
                                             std::string& error) {
    routeLibraryLog();
    auto source = std::make_unique<VideoDecoder>();
    // On failure the unopened decoder is destroyed with its unique_ptr and nullptr is returned,
    // with `error` as open left it.
    if (!source->open(path, section, withSound, error)) return nullptr;
    return source;
}

std::unique_ptr<FrameSink> openVideoSink(OutputFormat format, const std::string& path,
                                         const std::string& temporaryPath, const VideoSinkOptions& options,
                                         std::string& error) {
    routeLibraryLog();
    auto sink = std::make_unique<VideoEncoder>();
    if (!sink->open(format, path, temporaryPath, options, error)) return nullptr;
    return sink;
}

}  // namespace fx::player
