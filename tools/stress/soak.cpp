/*
 * Runs one loaded plug-in through a long seeded, random run and reports every way its state
 * drifted. Soak::run makes one shared input texture and the instances, each with its own HostSeat.
 * Each frame, churn may remake or resize an instance, and soakFrame moves three parameters of one
 * instance and renders it through process. The GL-object and resident-memory measurements are each
 * taken right after settle, which remakes every instance at kHomeViewport and renders a few
 * frames, so start and end see the same state. Every plug-in call is followed by check, all faults
 * go to report_, and the frame loop stops at the first one.
 */
#include "tools/stress/soak.h"

#include <GL/glew.h>

#include <cmath>

#include "tools/stress/dice.h"
#include "tools/stress/resident_memory.h"

namespace fx::stress {
namespace {

using player::ParameterDescription;

// Every seat's framebuffer size; each shape in aViewport fits inside it, e.g. {0, 37, 60, 3}
// reaches exactly x 60 and y 40.
constexpr int kFramebufferWidth = 64, kFramebufferHeight = 40;
// 64 wide and 2 high at the origin, the shape every instance is made at first and at each settle.
constexpr FFGLViewportStruct kHomeViewport = {0, 0, 64, 2};
constexpr int kSettlingFrames = 4;

// A null id marks an empty slot: the seat or FF_INSTANTIATE_GL failed, or the slot was released,
// and release, resize and soakFrame then skip it.
struct SoakInstance {
    FFInstanceID id = nullptr;
    std::unique_ptr<HostSeat> seat;
};

class Soak {
public:
    // Holds references into host and options, so neither may end before run returns; the seeded
    // dice make one seed repeat the same run.
    Soak(const player::ModuleHost& host, const SoakOptions& options)
        : ffgl_(host.ffgl()), parameters_(host.description().parameters), options_(options), dice_(options.seed) {}

    SoakReport run() {
        // Counted before the input texture exists, so the count after input_.reset must come back
        // to it exactly.
        report_.before = countLiveGLObjects();
        // Without the input texture no frame can be processed, so the run ends with only before
        // filled in.
        if (!makeInput()) return std::move(report_);
        instances_.resize(options_.instances);
        for (size_t slot = 0; slot < instances_.size(); ++slot) make(slot, kHomeViewport);
        const uint64_t warmUp = options_.warmUpFrames;
        // With 2000 warm-up and 10000 frames this runs frames 0 to 11999: a settle at 1000, the
        // start measurement at 2000 before that frame's churn.
        for (uint64_t frame = 0; frame < warmUp + options_.frames && report_.faults.empty(); ++frame) {
            // The warmUp > 0 test keeps frame 0 from settling twice when there is no warm-up,
            // since 0 / 2 equals 0.
            if (frame == warmUp / 2 && warmUp > 0) settle();  // as the start measurement does: see soak.h
            if (frame == warmUp) report_.start = settleAndMeasure();
            churn(frame);
            soakFrame(frame, frame < warmUp ? report_.warmUpFrames : report_.frames);
        }
        report_.end = settleAndMeasure();
        compareStartAndEnd();
        for (size_t slot = 0; slot < instances_.size(); ++slot) release(slot);
        // Freed before the after count so the texture is not taken for a leftover of the plug-in.
        input_.reset();
        report_.after = countLiveGLObjects();
        if (report_.after != report_.before)
            report_.faults.add("GL objects before the soak: " + report_.before.describe() +
                               "; after it: " + report_.after.describe());
        return std::move(report_);
    }

private:
    bool makeInput() {
        player::Image picture(40, 30);
        for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = static_cast<uint8_t>(dice_.below(256));
        // In RGBA every fourth byte, starting at index 3, is alpha; setting it to 255 keeps the
        // random input opaque.
        for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
        input_ = player::HostTexture::upload(picture, 64, 32);
        return input_ != nullptr;
    }

    void make(size_t slot, const FFGLViewportStruct& viewport) {
        std::string error;
        SoakInstance& instance = instances_[slot];
        instance.seat = HostSeat::create(kFramebufferWidth, kFramebufferHeight, error);
        if (!instance.seat) return report_.faults.add("host framebuffer: " + error);
        instance.seat->setViewport(viewport);
        // Bound before FF_INSTANTIATE_GL so the plug-in runs against the host's framebuffer and
        // viewport that check compares with.
        instance.seat->bind();
        instance.id = ffgl_.instantiate(viewport);
        check(*instance.seat, "FF_INSTANTIATE_GL");
        if (!instance.id) return report_.faults.add("the plug-in refused to instantiate on " + describe(viewport));
        ++report_.instancesMade;
    }

    void release(size_t slot) {
        SoakInstance& instance = instances_[slot];
        // Empty slots are skipped, so releasing a slot twice or one that never got an instance
        // does nothing.
        if (!instance.id) return;
        instance.seat->bind();
        if (!ffgl_.deinstantiate(instance.id)) report_.faults.add("FF_DEINSTANTIATE_GL failed");
        check(*instance.seat, "FF_DEINSTANTIATE_GL");
        // Resetting destroys the seat and clears the id, leaving the slot empty until make fills
        // it again.
        instance = SoakInstance();
    }

    void churn(uint64_t frame) {
        // With remakeEvery 250 this fires on frames 249, 499 and so on; the slot drawn is 1 or
        // above, so instance 0 lives from one settle to the next.
        if (frame % options_.remakeEvery == options_.remakeEvery - 1 && instances_.size() > 1) {
            const size_t slot = 1 + dice_.below(instances_.size() - 1);
            release(slot);
            make(slot, aViewport());
        }
        // With resizeEvery 50 this fires on frames 49, 99 and so on, on any slot, including 0.
        if (frame % options_.resizeEvery == options_.resizeEvery - 1) {
            SoakInstance& instance = instances_[dice_.below(instances_.size())];
            resize(instance, aViewport());
        }
    }

    void resize(SoakInstance& instance, const FFGLViewportStruct& viewport) {
        if (!instance.id) return;
        // The viewport is set before bind so bind applies it and records what GL holds, which
        // check then expects the plug-in to leave.
        instance.seat->setViewport(viewport);
        instance.seat->bind();
        if (!ffgl_.resize(instance.id, viewport)) report_.faults.add("FF_RESIZE to " + describe(viewport) + " failed");
        check(*instance.seat, "FF_RESIZE");
        ++report_.resizes;
    }

    // A fixed few shapes: the software renderer caches a compiled shader per texture-size
    // class it meets, and endless new shapes would grow that cache through the whole soak. Wide
    // and low, so the fields stay a few rows high (their cost follows the aspect, not the
    // output size) and each resize still makes them anew.
    FFGLViewportStruct aViewport() {
        static const FFGLViewportStruct shapes[] = {kHomeViewport, {0, 37, 60, 3}, {0, 0, 64, 3}, {8, 20, 48, 2}, {4, 9, 56, 4}};
        // Picks one of the five shapes, so a plug-in meets the same few sizes over the whole run.
        return shapes[dice_.below(sizeof shapes / sizeof shapes[0])];
    }

    // A value a host's controls can send: anywhere in the range, or one of the options.
    float aValue(const ParameterDescription& parameter) {
        // Option values win over the numeric range, so a parameter with options only gets values
        // from that list.
        if (!parameter.optionValues.empty()) return dice_.pick(parameter.optionValues);
        if (parameter.type == FF_TYPE_BOOLEAN || parameter.type == FF_TYPE_EVENT) return dice_.oneIn(2) ? 1.0f : 0.0f;
        return dice_.between(parameter.range.min, parameter.range.max);
    }

    // One frame of one instance, taking turns, with a few of its parameters moved first.
    void soakFrame(uint64_t frame, uint64_t& counted) {
        // The instances take turns: with two, even frames render slot 0 and odd frames slot 1.
        SoakInstance& instance = instances_[frame % instances_.size()];
        if (!instance.id) return;
        // Picks may repeat one parameter; with no parameters the frame is rendered unchanged.
        for (int change = 0; change < 3 && !parameters_.empty(); ++change) {
            const ParameterDescription& parameter = dice_.pick(parameters_);
            if (!ffgl_.setParameter(instance.id, parameter.index, aValue(parameter)))
                report_.faults.add("FF_SET_PARAMETER " + parameter.name + " failed");
            // Counted whether or not the call succeeded.
            ++report_.parameterChanges;
        }
        process(instance);
        ++counted;
    }

    // One PROCESS_OPENGL with the host's clock and beat moving on at 60 frames a second.
    void process(SoakInstance& instance) {
        // One clock shared by every instance and by settling frames: each process call moves it
        // 1/60 s, so the 120th call sends 2.0 s.
        const double seconds = static_cast<double>(clockFrames_++) / 60.0;
        if (!ffgl_.setTime(instance.id, seconds)) report_.faults.add("FF_SET_TIME failed");
        // 128 beats a minute is seconds * 128 / 60 beats, divided by 4 more to get the phase in a
        // four-beat span: at 2.0 s that is 1.0667, sent as 0.0667.
        ffgl_.setBeatInfo(instance.id, 128.0f, static_cast<float>(std::fmod(seconds * 128.0 / 240.0, 1.0)));
        // clear ends by binding, so each frame starts from the seat's own viewport.
        instance.seat->clear();
        if (!ffgl_.process(instance.id, {input_->description()}, instance.seat->framebuffer()))
            report_.faults.add("frame " + std::to_string(report_.warmUpFrames + report_.frames) +
                               ": FF_PROCESS_OPENGL failed on " +
                               describe(instance.seat->viewport()));
        check(*instance.seat, "FF_PROCESS_OPENGL");
    }

    // The same state at both measurements: every instance made afresh at home and a few frames
    // through each, so the targets a pass makes on its first frames exist both times. An object
    // that an instance's clean-up missed stays behind and shows.
    void settle() {
        // Every slot is remade, slot 0 and emptied ones too, so both measurements have the same
        // instances at the same viewport.
        for (size_t slot = 0; slot < instances_.size(); ++slot) {
            release(slot);
            make(slot, kHomeViewport);
        }
        for (int frame = 0; frame < kSettlingFrames; ++frame)
            for (SoakInstance& instance : instances_)
                if (instance.id) process(instance);
    }

    SoakMeasure settleAndMeasure() {
        settle();
        // Waits for all queued GL work to finish before the counts and the resident size are read.
        glFinish();
        return {countLiveGLObjects(), residentBytes()};
    }

    void compareStartAndEnd() {
        if (report_.end.objects != report_.start.objects)
            report_.faults.add("GL objects after the warm-up: " + report_.start.objects.describe() +
                               "; at the end: " + report_.end.objects.describe());
        const size_t start = report_.start.residentBytes, end = report_.end.residentBytes;
        // The end > start test avoids the unsigned wrap that subtracting would give if memory
        // shrank.
        if (end > start && end - start > options_.residentGrowthLimit)
            report_.faults.add("resident memory grew from " + std::to_string(start) + " to " + std::to_string(end) +
                               " bytes");
    }

    void check(const HostSeat& seat, const std::string& call) {
        for (const std::string& violation : seat.contractViolations()) report_.faults.add("after " + call + ": " + violation);
    }

    static std::string describe(const FFGLViewportStruct& v) {
        return std::to_string(v.width) + "x" + std::to_string(v.height) + " at " + std::to_string(v.x) + "," +
               std::to_string(v.y);
    }

    const player::FFGLHost& ffgl_;
    const std::vector<ParameterDescription>& parameters_;
    const SoakOptions& options_;
    Dice dice_;
    SoakReport report_;
    std::unique_ptr<player::HostTexture> input_;
    std::vector<SoakInstance> instances_;
    uint64_t clockFrames_ = 0;
};

}  // namespace

// The Soak lives only for this call; run moves its report out.
SoakReport soak(const player::ModuleHost& host, const SoakOptions& options) { return Soak(host, options).run(); }

}  // namespace fx::stress
