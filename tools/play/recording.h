// A video written from a live run with ffgl-render's writers: under a temporary name until it
// is finished, so a recording cut off by a crash leaves no broken file.
#pragma once

#include "player/frame_sink.h"
#include "player/output_format.h"
#include "player/pending_files.h"
#include "player/video_file.h"

#include <memory>
#include <string>

namespace fx::tools {

class Recording {
public:
    // `path` is "-" for a stream on standard output. Null with a message when the writer
    // cannot start; the caller has checked the path.
    static std::unique_ptr<Recording> start(player::OutputFormat format, const std::string& path,
                                            const player::VideoSinkOptions& video, std::string& error);

    bool write(const player::Image& straight, std::string& error);
    // Closes the file and gives it its name: it plays from the first frame to the last written.
    bool finish(std::string& error);

    const std::string& path() const { return path_; }
    int frames() const { return frames_; }

private:
    Recording() = default;
    std::string path_;
    player::PendingFiles files_;
    std::unique_ptr<player::FrameSink> sink_;
    int frames_ = 0;
};

// `path` if nothing is there, else the first free "name-2.ext", "name-3.ext", ...
std::string firstFreeName(const std::string& path);

}  // namespace fx::tools
