// Where rendered frames go: one PNG, a numbered PNG sequence, or (in builds with FFmpeg) a
// video file. Every file is written under a temporary name held by `PendingFiles`.
#pragma once

#include "player/frame_source.h"
#include "player/image_io.h"
#include "player/output_format.h"
#include "player/pending_files.h"

#include <memory>
#include <string>

namespace fx::player {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Takes straight alpha; formats without alpha get the picture over black.
    virtual bool write(const Image& straight, std::string& error) = 0;
    // Flushes what is buffered; the files keep their temporary names until committed.
    virtual bool finish(std::string& error) = 0;
};

struct VideoSinkOptions;

// Video formats take `video` (size, rate, quality, sound); PNG ones ignore all but the size.
std::unique_ptr<FrameSink> openFrameSink(OutputFormat format, const std::string& path, const VideoSinkOptions& video,
                                         PendingFiles& files, std::string& error);

}  // namespace fx::player
