/*
 * Opens frame sources for three kinds of input and holds the helpers that place frames in time.
 * openFrameSource first asks inputProblem whether the path can be opened, then dispatches on
 * inputKindOf: a numbered pattern becomes a PngSequenceSource, a ".png" becomes a StillSource that
 * repeats one image, and anything else goes to openVideoSource. A sequence is cut to the requested
 * section by counting its files at stillRate, and the sizes of its pictures are checked from their
 * headers before any frame is read. FrameGrid converts between seconds of the input and output
 * frame slots at a fixed rate.
 */
#include "player/frame_source.h"

#include "player/output_format.h"
#include "player/sequence_pattern.h"
#include "player/video_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <system_error>
#include <vector>

namespace fx::player {
namespace {

class GeneratedSource : public FrameSource {
public:
    GeneratedSource(std::function<Image(int)> picture, int frames, FrameRate rate, double startSeconds)
        : picture_(std::move(picture)), frames_(frames), rate_(rate), startSeconds_(startSeconds) {}
    std::optional<int> frameCount() const override { return frames_; }
    FrameRate rate() const override { return rate_; }
    bool read(Image& straight, double& seconds, std::string& error) override {
        if (next_ >= frames_) {
            error = "no frame after the last one";
            return false;
        }
        straight = picture_(next_);
        // At 25/1 with a start of 2 s, frame 3 comes at 2 + 3/25 = 2.12 s.
        seconds = startSeconds_ + next_ / rate_.perSecond();
        ++next_;
        return true;
    }

private:
    std::function<Image(int)> picture_;
    int frames_;
    FrameRate rate_;
    double startSeconds_;
    int next_ = 0;
};

class StillSource : public GeneratedSource {
public:
    StillSource(std::string path, Image still, int frames, FrameRate rate, double startSeconds)
        : GeneratedSource([still = std::move(still)](int) { return still; }, frames, rate, startSeconds),
          path_(std::move(path)) {}
    std::vector<std::string> files() const override { return {path_}; }

private:
    std::string path_;
};

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), ec);
}

class PngSequenceSource : public FrameSource {
public:
    PngSequenceSource(std::vector<std::string> files, FrameRate rate, int firstIndex, int length, std::string misfit)
        : files_(std::move(files)), rate_(rate), firstIndex_(firstIndex), length_(length), misfit_(std::move(misfit)) {}
    std::optional<int> frameCount() const override { return static_cast<int>(files_.size()); }
    FrameRate rate() const override { return rate_; }
    std::vector<std::string> files() const override { return files_; }
    // The length is that of the whole sequence, not of the section.
    std::optional<double> length() const override { return length_ / rate_.perSecond(); }
    std::string sizeMisfit() const override { return misfit_; }
    bool read(Image& straight, double& seconds, std::string& error) override {
        if (next_ >= files_.size()) {
            error = "no frame after the last one";
            return false;
        }
        if (!readPng(files_[next_], straight, error)) return false;
        // The time counts from the sequence's first file, so skipped files shift it: with
        // firstIndex 50 at 25 fps, the first frame read is at 2.0 s.
        seconds = (firstIndex_ + static_cast<int>(next_)) / rate_.perSecond();
        ++next_;
        return true;
    }

private:
    std::vector<std::string> files_;
    FrameRate rate_;
    int firstIndex_;  // frames of the sequence before the section
    int length_;      // frames of the whole sequence
    std::string misfit_;
    size_t next_ = 0;
};

// The first file whose picture size differs from the first one's, read from the headers only.
bool findMisfit(const std::vector<std::string>& files, std::string& misfit, std::string& error) {
    int width = 0, height = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        int w = 0, h = 0;
        // False only when a header cannot be read. A size difference is not an error: it is
        // returned in misfit, and the search stops at the first one.
        if (!readPngSize(files[i], w, h, error)) return false;
        if (i == 0) {
            width = w, height = h;
        } else if (w != width || h != height) {
            misfit = "'" + files[i] + "' is " + std::to_string(w) + "x" + std::to_string(h) + ", the sequence starts at " +
                     std::to_string(width) + "x" + std::to_string(height);
            return true;
        }
    }
    return true;
}

// The lowest number of the pattern's files in its folder.
std::optional<int> lowestNumber(const SequencePattern& pattern) {
    // path(0) is used only for its folder; an empty folder means the current directory.
    const std::filesystem::path folder = std::filesystem::u8path(pattern.path(0)).parent_path();
    std::optional<int> lowest;
    std::error_code ec;
    // An iteration error ends the loop quietly, keeping the lowest number found so far.
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, ec), end; !ec && entry != end;
         entry.increment(ec)) {
        const std::optional<int> number = pattern.numberOf(entry->path().filename().u8string());
        // The entry is checked for being a regular file last, and only when its number would be
        // the new lowest.
        if (number && (!lowest || *number < *lowest) && entry->is_regular_file(ec)) lowest = number;
    }
    return lowest;
}

std::unique_ptr<FrameSource> openPngSequence(const std::string& text, const SourceRequest& request,
                                             std::string& error) {
    const std::optional<SequencePattern> pattern = SequencePattern::parse(text, error);
    if (!pattern) return nullptr;
    // An explicit startNumber wins, even when files with lower numbers exist.
    const std::optional<int> first = request.startNumber ? request.startNumber : lowestNumber(*pattern);
    if (!first || !fileExists(pattern->path(*first))) {
        error = "cannot read '" + text + "': " +
                (first ? "no file " + pattern->path(*first) : std::string("no file of that pattern in its folder"));
        return nullptr;
    }
    const double perSecond = request.stillRate.perSecond();
    // A start of 2 s at 25 fps skips lround(50) = 50 files.
    const int skipped = static_cast<int>(std::lround(request.section.start * perSecond));
    // A duration of 0.01 s at 25 fps rounds to 0 frames, so max raises it to 1. With no duration
    // there is no limit.
    const int wanted = request.section.duration
                           ? std::max(1, static_cast<int>(std::lround(*request.section.duration * perSecond)))
                           : INT_MAX;
    int length = 0;
    std::vector<std::string> files;
    // The loop walks every consecutive number up to the first gap, past any limit, so length
    // counts the whole sequence.
    for (int number = *first; fileExists(pattern->path(number)); ++number, ++length)
        if (length >= skipped && static_cast<int>(files.size()) < wanted) files.push_back(pattern->path(number));
    // This happens when --start lies beyond the last file: 40 files at 25 fps last 1.60 s, so a
    // start of 2 s leaves none.
    if (files.empty()) {
        error = "cannot read '" + text + "': the sequence ends before --start (it lasts " +
                secondsText(length / perSecond) + ")";
        return nullptr;
    }
    std::string misfit;
    if (!findMisfit(files, misfit, error)) return nullptr;
    return std::make_unique<PngSequenceSource>(std::move(files), request.stillRate, skipped, length, std::move(misfit));
}

}  // namespace

FrameGrid::FrameGrid(FrameRate rate, const Section& section)
    : perSecond_(rate.perSecond()), first_(std::lround(section.start * perSecond_)) {
    if (section.duration) last_ = std::lround((section.start + *section.duration) * perSecond_);
}

// With first_ 25 at 25 fps, 1.1 s gives lround(27.5) = 28, so slot 3.
int FrameGrid::slotOf(double seconds) const { return static_cast<int>(std::lround(seconds * perSecond_) - first_); }

double FrameGrid::secondsOf(int slot) const { return (first_ + slot) / perSecond_; }

int FrameGrid::framesUntil(double end) const {
    // Without a section end there is no cap, and an infinite end (a stream) leaves only the
    // section's end.
    long last = last_.value_or(LONG_MAX);
    if (std::isfinite(end)) last = std::min(last, std::lround(end * perSecond_));
    // An end before the start gives 0, and an unbounded count is held to INT_MAX.
    return static_cast<int>(std::clamp<long>(last - first_, 0, INT_MAX));
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

FrameRate FrameRate::fromPerSecond(double framesPerSecond) {
    // 29.97 gives 29970/1000, and dividing by their gcd of 10 gives 2997/100; 30000/1001 cannot
    // come out, since no denominator above 1000 is produced.
    const int denominator = 1000;
    const int numerator = static_cast<int>(std::lround(framesPerSecond * denominator));
    const int divisor = std::gcd(numerator, denominator);
    return {numerator / divisor, denominator / divisor};
}

std::unique_ptr<FrameSource> makeGeneratedSource(std::function<Image(int)> picture, int frames, FrameRate rate,
                                                 double startSeconds) {
    return std::make_unique<GeneratedSource>(std::move(picture), frames, rate, startSeconds);
}

int generatedFrameCount(const SourceRequest& request) {
    // Order of precedence: an explicit count, then the duration at stillRate (at least 1), then a
    // single frame.
    if (request.stillFrames) return *request.stillFrames;
    if (request.section.duration)
        return std::max(1, static_cast<int>(std::lround(*request.section.duration * request.stillRate.perSecond())));
    return 1;
}

InputKind inputKindOf(const std::string& path) {
    // The pattern check comes first, so a pattern ending in ".png" is read as a sequence and not
    // as a still.
    if (SequencePattern::looksLikePattern(path)) return InputKind::Sequence;
    return hasExtension(path, ".png") ? InputKind::Still : InputKind::Video;
}

bool isDeviceInput(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::u8path(path), ec);
    // A failed status call counts as no device.
    return !ec && (std::filesystem::is_character_file(status) || std::filesystem::is_fifo(status));
}

std::string inputProblem(const std::string& path) {
    // A camera or a named pipe is never opened here: that would block until it has a writer.
    if (path == "-" || isDeviceInput(path) || inputKindOf(path) == InputKind::Sequence) return "";
    const std::filesystem::path file = std::filesystem::u8path(path);
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return "-i '" + path + "' is a folder; give its pictures as a sequence such as '" +
               (file / "%04d.png").u8string() + "'";
    // errno is cleared before the open, so any value present afterwards comes from this attempt.
    errno = 0;
    // The stream exists only to test that the file opens; it is closed at once.
    return std::ifstream(file, std::ios::binary) ? "" : openFailure(path);
}

std::unique_ptr<FrameSource> openFrameSource(const std::string& path, const SourceRequest& request,
                                             std::string& error) {
    // error is always assigned, so an empty result also clears any earlier text.
    error = inputProblem(path);
    if (!error.empty()) return nullptr;
    switch (inputKindOf(path)) {
    case InputKind::Sequence: return openPngSequence(path, request, error);
    case InputKind::Still: {
        Image still;
        if (!readPng(path, still, error)) return nullptr;
        // A still's frames are timed from the section's start.
        return std::make_unique<StillSource>(path, std::move(still), generatedFrameCount(request), request.stillRate,
                                             request.section.start);
    }
    // A video gets the section and the sound choice; stillRate plays no part in it.
    default: return openVideoSource(path, request.section, request.withSound, error);
    }
}

}  // namespace fx::player
