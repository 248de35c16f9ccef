// Video files and streams through FFmpeg's libraries. Builds without FFmpeg (the Windows one)
// link a version of these that refuses with a message.
#pragma once

#include "player/frame_sink.h"
#include "player/frame_source.h"

#include <memory>
#include <string>

namespace fx::player {

bool videoFilesSupported();

// FFmpeg's log lines on standard error (with --verbose); without, none reach it.
void showLibraryLog(bool shown);

// Any file FFmpeg decodes ("-" reads a stream from standard input); alpha is kept where the
// stream has it. Frames come at the input's frame rate over its time line within `section`
// (FrameGrid): a variable-rate input's pictures are repeated over gaps and dropped where two
// take one frame. With `withSound` the time line lasts until the sound of the first audio
// stream ends too (the last picture held), and that sound is kept for a sink
// (FrameSource::sound).
std::unique_ptr<FrameSource> openVideoSource(const std::string& path, const Section& section, bool withSound,
                                             std::string& error);

struct VideoSinkOptions {
    int width = 0, height = 0;
    FrameRate rate;
    std::optional<int> crf;           // H.264 and VP9
    SoundTrack* sound = nullptr;      // copied or encoded into the output, if any
};

// Writes `format` into `temporaryPath` (ignored for standard output); `path` is the name the
// user gave, for messages.
std::unique_ptr<FrameSink> openVideoSink(OutputFormat format, const std::string& path,
                                         const std::string& temporaryPath, const VideoSinkOptions& options,
                                         std::string& error);

}  // namespace fx::player
