/*
 * Opens a frame sink through openFrameSink with the recording's own PendingFiles and counts each
 * frame the sink accepts. On finish it closes the sink and then commits the pending files.
 * firstFreeName picks an unused path beside the wanted one.
 */
#include "tools/play/recording.h"

#include <filesystem>

namespace fx::tools {

using namespace player;

std::unique_ptr<Recording> Recording::start(OutputFormat format, const std::string& path, const VideoSinkOptions& video,
                                            std::string& error) {
    std::unique_ptr<Recording> recording(new Recording);
    recording->path_ = path;
    recording->sink_ = openFrameSink(format, path, video, recording->files_, error);
    if (!recording->sink_) return nullptr;
    return recording;
}

bool Recording::write(const Image& straight, std::string& error) {
    if (!sink_->write(straight, error)) return false;
    ++frames_;
    return true;
}

// Short-circuits, so the pending files are not committed when the sink fails to finish.
bool Recording::finish(std::string& error) { return sink_->finish(error) && files_.commit(error); }

std::string firstFreeName(const std::string& path) {
    const std::filesystem::path wanted = std::filesystem::u8path(path);
    std::error_code ec;
    std::filesystem::path candidate = wanted;
    // Numbering starts at 2, so for "clip.mp4" the candidates are clip.mp4, clip-2.mp4, clip-3.mp4
    // and so on. An error from exists ends the loop as a missing file would.
    for (int number = 2; std::filesystem::exists(candidate, ec); ++number)
        candidate = wanted.parent_path() /
                    (wanted.stem().u8string() + "-" + std::to_string(number) + wanted.extension().u8string());
    return candidate.u8string();
}

}  // namespace fx::tools
