// Video files through FFmpeg's libraries. Builds without FFmpeg (the Windows one) link a
// version of these that refuses with a message.
#pragma once

#include "player/frame_sink.h"
#include "player/frame_source.h"

#include <memory>
#include <string>

namespace fx::player {

bool videoFilesSupported();

// Any file FFmpeg decodes; alpha is kept where the stream has it.
std::unique_ptr<FrameSource> openVideoSource(const std::string& path, std::string& error);

// Writes `format` into `temporaryPath`; `path` is the name the user gave, for messages and
// for choosing the container.
std::unique_ptr<FrameSink> openVideoSink(OutputFormat format, const std::string& path,
                                         const std::string& temporaryPath, int width, int height, FrameRate rate,
                                         std::string& error);

}  // namespace fx::player
