// Where the frames of a render come from: a still or generated picture, a numbered PNG
// sequence, or (in builds with FFmpeg) any video file FFmpeg reads.
#pragma once

#include "player/image_io.h"

#include <functional>
#include <memory>
#include <string>

namespace fx::player {

// Frames per second as a fraction, as video files carry it (30000/1001 is not 29.97).
struct FrameRate {
    int numerator = 30;
    int denominator = 1;

    double perSecond() const { return double(numerator) / denominator; }
    // The nearest fraction with a denominator of 1000 or less.
    static FrameRate fromPerSecond(double framesPerSecond);
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // How many frames read() gives, known before the first one.
    virtual int frameCount() const = 0;
    virtual FrameRate rate() const = 0;
    // The next picture (straight alpha, top row first) and its time after the first frame.
    virtual bool read(Image& straight, double& seconds, std::string& error) = 0;
};

// `frames` pictures from `picture(frameIndex)` at `rate`: stills and built-in pictures.
std::unique_ptr<FrameSource> makeGeneratedSource(std::function<Image(int)> picture, int frames, FrameRate rate);

// A pattern such as "in/%04d.png" reads a sequence (first number 0 to 4, up to the first gap)
// at `stillRate`; a ".png" file is a still given `stillFrames` times; anything else is a video.
std::unique_ptr<FrameSource> openFrameSource(const std::string& path, int stillFrames, FrameRate stillRate,
                                             std::string& error);

}  // namespace fx::player
