/*
 * Opens the input named by the options and keeps the function that opened it, so a looping input
 * can be reopened each time it runs out. read fits every picture to the size last given to
 * fitInto. When a looping pass ends, read reopens the source and carries host time on from the
 * last picture, so time never jumps back. A camera is timed by the steady clock instead, from its
 * first picture.
 */
#include "tools/play/live_input.h"

#include "tools/demo_picture.h"
#include "tools/progress.h"

#include <climits>
#include <filesystem>

namespace fx::tools {

using namespace player;

std::unique_ptr<LiveInput> LiveInput::open(const PlayOptions& options, std::string& error) {
    SourceRequest request;
    request.stillRate = options.stillRate();
    request.startNumber = options.startNumber;
    request.stillFrames = INT_MAX;  // a still or the demo goes on until the window closes
    const bool camera = !options.input.empty() && isDeviceInput(options.input);
    // A camera and standard input ("-") cannot be replayed, so they never loop.
    const bool loops = !options.once && !camera && options.input != "-";
    // Sound is only ever recorded from one pass through the input; otherwise it is not read.
    request.withSound = !loops && !options.noSound && options.writesFrames();
    Opener opener;
    std::string name;
    if (options.input.empty()) {
        const int width = options.width > 0 ? options.width : 640;
        const int height = options.height > 0 ? options.height : 360;
        const double fps = request.stillRate.perSecond();
        // The request is captured by copy, so the opener stays valid after open returns and can
        // run again on each loop.
        opener = [=](std::string&) {
            return makeGeneratedSource(
                [width, height, fps](int frame) { return makeDemoPicture(width, height, frame / fps); }, INT_MAX,
                request.stillRate);
        };
        name = "the demo";
    } else {
        const std::string path = options.input;
        opener = [path, request](std::string& error) { return openFrameSource(path, request, error); };
        name = path == "-" ? "standard input" : std::filesystem::u8path(path).filename().u8string();
    }
    std::unique_ptr<FrameSource> source = opener(error);
    if (!source) return nullptr;
    return std::unique_ptr<LiveInput>(new LiveInput(std::move(opener), std::move(source), loops, camera, name));
}

bool LiveInput::readFromSource(Image& straight, double& seconds, std::string& error) {
    const std::optional<int> count = source_->frameCount();
    // A source that reports a frame count ends there even if it could give more; without a count
    // it ends when its read fails.
    if (count && framesRead_ >= *count) return false;
    if (!source_->read(straight, seconds, error)) return false;
    straight = size_.fitted(std::move(straight));
    ++framesRead_;
    return true;
}

bool LiveInput::read(Image& straight, double& hostSeconds, std::string& error) {
    double seconds = 0.0;
    error.clear();
    if (!readFromSource(straight, seconds, error)) {
        if (!loops_) {
            if (error.empty()) error = camera_ ? "the camera " + name_ + " stopped" : "the end of " + name_;
            return false;
        }
        // A clip cut short still loops; what was wrong with it goes to the status line.
        notice_ = error;
        error.clear();
        source_ = opener_(error);
        framesRead_ = 0;
        // An input that yields nothing right after reopening ends the run rather than being
        // reopened again.
        if (!source_ || !readFromSource(straight, seconds, error)) {
            if (error.empty()) error = name_ + " holds no frames";
            return false;
        }
        passOrigin_ = seconds;
        // For example, at 25 fps with the last picture at host 9.96 s, the new pass starts at
        // 10.0, and its picture 0.04 s past passOrigin_ gets 10.04. rate() is the first pass's
        // rate.
        loopStart_ = lastHostSeconds_ + 1.0 / rate().perSecond();
    }
    if (camera_) {
        const double now = steadySeconds();
        // The first camera picture sets time zero.
        if (!cameraStart_) cameraStart_ = now;
        hostSeconds = now - *cameraStart_;
    } else {
        hostSeconds = loopStart_ + seconds - passOrigin_;
    }
    lastHostSeconds_ = hostSeconds;
    return true;
}

}  // namespace fx::tools
