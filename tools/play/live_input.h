// The input of a live run and the host time that goes with each of its pictures: a clip or
// sequence looped (or played once), a still or the moving demo held forever, a stream on
// standard input, or a camera.
#pragma once

#include "player/frame_source.h"
#include "tools/play/play_options.h"
#include "tools/render_session.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace fx::tools {

class LiveInput {
public:
    // Opens the input the options name; null with a message when it cannot be read.
    static std::unique_ptr<LiveInput> open(const PlayOptions& options, std::string& error);

    player::FrameRate rate() const { return rate_; }
    player::FrameSource& source() { return *source_; }
    bool isCamera() const { return camera_; }
    // Whether the frames of the input come back after its end.
    bool loops() const { return loops_; }
    // A label for the status line ("the demo", the file's name).
    const std::string& name() const { return name_; }

    // The next picture and the host time to send with it: the input's own frame times, running
    // on across loops; the wall clock since the first picture for a camera. False at the end
    // of an input played once, of a stream or of a camera, with `error` saying why.
    bool read(player::Image& straight, double& hostSeconds, std::string& error);

    // Pictures of several sizes come out fitted into `size` from the next read on.
    void fitInto(const OutputSize& size) { size_ = size; }

    // What went wrong with a pass through a looped input that ended early, once; empty if nothing.
    std::string takeNotice() { return std::exchange(notice_, std::string()); }

private:
    using Opener = std::function<std::unique_ptr<player::FrameSource>(std::string&)>;
    LiveInput(Opener opener, std::unique_ptr<player::FrameSource> source, bool loops, bool camera, std::string name)
        : opener_(std::move(opener)), source_(std::move(source)), rate_(source_->rate()), loops_(loops), camera_(camera),
          name_(std::move(name)) {}
    bool readFromSource(player::Image& straight, double& seconds, std::string& error);

    Opener opener_;
    std::unique_ptr<player::FrameSource> source_;
    player::FrameRate rate_;  // kept from the first pass: another thread asks while a loop reopens the input
    bool loops_, camera_;
    std::string name_;
    int framesRead_ = 0;          // of the current pass through the input
    double loopStart_ = 0.0;      // host time of the current pass's first picture
    double passOrigin_ = 0.0;     // input time of the current pass's first picture (0: the first pass keeps its own times)
    double lastHostSeconds_ = 0.0;
    std::optional<double> cameraStart_;
    OutputSize size_;
    std::string notice_;
};

}  // namespace fx::tools
