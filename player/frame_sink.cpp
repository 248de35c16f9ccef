/*
 * Builds the FrameSink for an output format. A single PNG keeps only the latest frame and writes
 * it in finish. A sequence writes each frame at once to the pattern's next number. Video formats
 * go to openVideoSink. Every file is written under a temporary path from PendingFiles::reserve,
 * while error messages name the path the user gave.
 */
#include "player/frame_sink.h"

#include "player/sequence_pattern.h"
#include "player/video_file.h"

#include <cerrno>
#include <cstring>

namespace fx::player {
namespace {

// Writes under the temporary name; a failure names the file the user asked for.
bool writePngFor(const std::string& path, const std::string& temporaryPath, const Image& straight,
                 std::string& error) {
    // errno is cleared first so that only a value set during this write is reported, not one left
    // from an earlier call.
    errno = 0;
    if (writePng(temporaryPath, straight, error)) return true;
    error = "cannot write '" + path + "'" + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
}

// Keeps the latest frame and writes it when the render is done.
class PngFileSink : public FrameSink {
public:
    PngFileSink(std::string path, std::string temporaryPath)
        : path_(std::move(path)), temporaryPath_(std::move(temporaryPath)) {}
    bool write(const Image& straight, std::string&) override {
        // Each write replaces the kept frame, so only the frame written last reaches the file.
        last_ = straight;
        return true;
    }
    bool finish(std::string& error) override { return writePngFor(path_, temporaryPath_, last_, error); }

private:
    std::string path_, temporaryPath_;
    Image last_;
};

class PngSequenceSink : public FrameSink {
public:
    PngSequenceSink(SequencePattern pattern, PendingFiles& files) : pattern_(std::move(pattern)), files_(files) {}
    bool write(const Image& straight, std::string& error) override {
        // The pre-increment numbers frames from 1, so the first write goes to pattern_.path(1).
        const std::string path = pattern_.path(++written_);
        return writePngFor(path, files_.reserve(path), straight, error);
    }
    // Nothing is buffered, since each frame was written by its own write call.
    bool finish(std::string&) override { return true; }

private:
    SequencePattern pattern_;
    // Only a reference is held, so the PendingFiles must outlive this sink.
    PendingFiles& files_;
    int written_ = 0;
};

}  // namespace

std::unique_ptr<FrameSink> openFrameSink(OutputFormat format, const std::string& path, const VideoSinkOptions& video,
                                         PendingFiles& files, std::string& error) {
    switch (format.container) {
    case Container::Png: return std::make_unique<PngFileSink>(path, files.reserve(path));
    case Container::PngSequence: {
        std::optional<SequencePattern> pattern = SequencePattern::parse(path, error);
        if (!pattern) return nullptr;
        return std::make_unique<PngSequenceSink>(std::move(*pattern), files);
    }
    default:
        // Output to standard output gets no temporary name: an empty one is passed and nothing is
        // reserved.
        return openVideoSink(format, path, format.toStandardOutput ? std::string() : files.reserve(path), video, error);
    }
}

}  // namespace fx::player
