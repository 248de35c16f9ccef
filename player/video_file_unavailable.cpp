/*
 * Gives builds without FFmpeg the same functions: support reports false, the log switch does
 * nothing, and each opener returns nullptr with a message naming the path.
 */
#include "player/video_file.h"

namespace fx::player {

bool videoFilesSupported() { return false; }

void showLibraryLog(bool) {}

// The section and sound flag are ignored, and every read fails whatever the path.
std::unique_ptr<FrameSource> openVideoSource(const std::string& path, const Section&, bool, std::string& error) {
    error = "cannot read '" + path + "': this ffgl-render was built without FFmpeg and reads .png pictures and "
            "sequences only";
    return nullptr;
}

std::unique_ptr<FrameSink> openVideoSink(OutputFormat, const std::string& path, const std::string&,
                                         const VideoSinkOptions&, std::string& error) {
    error = "cannot write '" + path + "': this ffgl-render was built without FFmpeg";
    return nullptr;
}

}  // namespace fx::player
