#include "player/frame_source.h"

#include "player/output_format.h"
#include "player/sequence_pattern.h"
#include "player/video_file.h"

#include <cmath>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <vector>

namespace fx::player {
namespace {

class GeneratedSource : public FrameSource {
public:
    GeneratedSource(std::function<Image(int)> picture, int frames, FrameRate rate)
        : picture_(std::move(picture)), frames_(frames), rate_(rate) {}
    int frameCount() const override { return frames_; }
    FrameRate rate() const override { return rate_; }
    bool read(Image& straight, double& seconds, std::string& error) override {
        if (next_ >= frames_) {
            error = "no frame after the last one";
            return false;
        }
        straight = picture_(next_);
        seconds = next_ / rate_.perSecond();
        ++next_;
        return true;
    }

private:
    std::function<Image(int)> picture_;
    int frames_;
    FrameRate rate_;
    int next_ = 0;
};

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), ec);
}

class PngSequenceSource : public FrameSource {
public:
    PngSequenceSource(std::vector<std::string> files, FrameRate rate) : files_(std::move(files)), rate_(rate) {}
    int frameCount() const override { return static_cast<int>(files_.size()); }
    FrameRate rate() const override { return rate_; }
    bool read(Image& straight, double& seconds, std::string& error) override {
        if (next_ >= files_.size()) {
            error = "no frame after the last one";
            return false;
        }
        if (!readPng(files_[next_], straight, error)) return false;
        if (next_ == 0) {
            width_ = straight.width, height_ = straight.height;
        } else if (straight.width != width_ || straight.height != height_) {
            error = "'" + files_[next_] + "' is " + std::to_string(straight.width) + "x" +
                    std::to_string(straight.height) + ", the sequence started at " + std::to_string(width_) + "x" +
                    std::to_string(height_);
            return false;
        }
        seconds = next_ / rate_.perSecond();
        ++next_;
        return true;
    }

private:
    std::vector<std::string> files_;
    FrameRate rate_;
    size_t next_ = 0;
    int width_ = 0, height_ = 0;
};

std::unique_ptr<FrameSource> openPngSequence(const std::string& text, FrameRate rate, std::string& error) {
    const std::optional<SequencePattern> pattern = SequencePattern::parse(text, error);
    if (!pattern) return nullptr;
    int first = 0;
    while (first <= 4 && !fileExists(pattern->path(first))) ++first;
    if (first > 4) {
        error = "cannot read '" + text + "': no file " + pattern->path(0) + " to " + pattern->path(4);
        return nullptr;
    }
    std::vector<std::string> files;
    for (int number = first; fileExists(pattern->path(number)); ++number) files.push_back(pattern->path(number));
    return std::make_unique<PngSequenceSource>(std::move(files), rate);
}

}  // namespace

FrameRate FrameRate::fromPerSecond(double framesPerSecond) {
    const int denominator = 1000;
    const int numerator = static_cast<int>(std::lround(framesPerSecond * denominator));
    const int divisor = std::gcd(numerator, denominator);
    return {numerator / divisor, denominator / divisor};
}

std::unique_ptr<FrameSource> makeGeneratedSource(std::function<Image(int)> picture, int frames, FrameRate rate) {
    return std::make_unique<GeneratedSource>(std::move(picture), frames, rate);
}

std::unique_ptr<FrameSource> openFrameSource(const std::string& path, int stillFrames, FrameRate stillRate,
                                             std::string& error) {
    if (SequencePattern::looksLikePattern(path)) return openPngSequence(path, stillRate, error);
    if (hasExtension(path, ".png")) {
        Image still;
        if (!readPng(path, still, error)) return nullptr;
        return makeGeneratedSource([still](int) { return still; }, stillFrames, stillRate);
    }
    return openVideoSource(path, error);
}

}  // namespace fx::player
