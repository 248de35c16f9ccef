// Where the frames of a render come from: a still or generated picture, a numbered PNG
// sequence, or (in builds with FFmpeg) any video file or stream FFmpeg reads.
#pragma once

#include "player/image_io.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fx::player {

// Frames per second as a fraction, as video files carry it (30000/1001 is not 29.97).
struct FrameRate {
    int numerator = 30;
    int denominator = 1;

    double perSecond() const { return double(numerator) / denominator; }
    // The nearest fraction with a denominator of 1000 or less.
    static FrameRate fromPerSecond(double framesPerSecond);
};

// The part of the input to render, in seconds of the input's own time.
struct Section {
    double start = 0.0;
    std::optional<double> duration;
};

// The frames of a constant-rate render of a section: frame k shows the input at its time
// (first + k) / rate, `first` being the section's start on the rate's grid. A picture that
// starts at `seconds` is shown from frame slotOf(seconds) on, as FFmpeg's constant-rate
// output places it: repeated over gaps, dropped when a later one takes the same frame.
class FrameGrid {
public:
    FrameGrid(FrameRate rate, const Section& section);
    int slotOf(double seconds) const;
    double secondsOf(int slot) const;
    // Frames from the section's start to `end` (the input's end), cut at the section's end.
    int framesUntil(double end) const;

private:
    double perSecond_;
    long first_;
    std::optional<long> last_;  // one past the section's last frame
};

// The sound of a video input, handed to a video sink (defined with FFmpeg's types).
class SoundTrack;

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // How many frames read() gives, known before the first one; nullopt for a stream.
    virtual std::optional<int> frameCount() const = 0;
    virtual FrameRate rate() const = 0;
    // The next picture (straight alpha, top row first) and its time in the input (a section
    // starts at its own time). False at the end of a stream, with `error` empty.
    virtual bool read(Image& straight, double& seconds, std::string& error) = 0;
    // The files it reads, so no output replaces them.
    virtual std::vector<std::string> files() const { return {}; }
    // The input's sound within the section, if it has any.
    virtual SoundTrack* sound() { return nullptr; }
    // Seconds from the input's start to its end, where known before reading (not a stream).
    virtual std::optional<double> length() const { return std::nullopt; }
    // The first picture whose size differs from the first one's, as "'f.png' is WxH, ...";
    // empty when every picture has one size (as far as known before reading).
    virtual std::string sizeMisfit() const { return ""; }
};

struct SourceRequest {
    std::optional<int> stillFrames;  // a still: how many times to send it (else from the duration, else 1)
    FrameRate stillRate;              // stills and sequences
    Section section;
    std::optional<int> startNumber;   // a sequence's first number, else the lowest present
    bool withSound = true;            // a video's time line lasts as long as its sound too
};

// `frames` pictures from `picture(frameIndex)` at `rate`, the first at `startSeconds`.
std::unique_ptr<FrameSource> makeGeneratedSource(std::function<Image(int)> picture, int frames, FrameRate rate,
                                                 double startSeconds = 0.0);

// Frames of a generated picture (a still, the demo) that `request` asks for.
int generatedFrameCount(const SourceRequest& request);

// A pattern such as "in/%04d.png" reads a sequence (from the lowest number present, or
// `startNumber`, up to the first gap) at `stillRate`; a ".png" file is a still; "-" is a
// stream on standard input; anything else is a video.
std::unique_ptr<FrameSource> openFrameSource(const std::string& path, const SourceRequest& request,
                                             std::string& error);

enum class InputKind { Still, Sequence, Video };
InputKind inputKindOf(const std::string& path);

// "4.00 s", for messages about an input's length.
std::string secondsText(double seconds);

// Why a file input cannot be read as it is named ("cannot read 'x': No such file or
// directory", a folder given instead of its pictures); empty when it can be opened, for
// standard input and for sequences (which name their own missing files).
std::string inputProblem(const std::string& path);

// A camera (a character device such as /dev/video0) or a named pipe: a live stream, read once
// as it comes, never counted or sought.
bool isDeviceInput(const std::string& path);

}  // namespace fx::player
