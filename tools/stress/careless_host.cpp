/*
 * Drives one fuzzing run against a loaded FFGL module. CarelessHost counts live GL objects, makes
 * a host framebuffer and four input textures, issues options.calls random plugMain calls, then
 * releases every instance and counts again. Each call takes its code from a weighted roll, its
 * instance from the live list, the released list or none, and its arguments from CarelessValues,
 * all from one Dice seeded by the options so that a seed replays the run. Every call goes through
 * call(), which binds the right seat, calls the plug-in and runs the contract and refusal checks
 * into the report that run() returns.
 */
#include "tools/stress/careless_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/stress/careless_checks.h"
#include "tools/stress/careless_values.h"
#include "tools/stress/dice.h"

namespace fx::stress {
namespace {

std::string viewportText(const FFGLViewportStruct& v) {
    return "{" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.width) + ", " +
           std::to_string(v.height) + "}";
}

// '%.9g' gives enough significant digits to tell any two floats apart, and snprintf spells out NaN
// and the infinities, so a traced value reads back exactly.
std::string floatText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The helper fields follow the viewport's aspect and the output its area: a frame on a tall or
// huge viewport costs seconds to a minute on the software renderer.
bool costly(const FFGLViewportStruct& v) {
    // Zero sides count as 1, so degenerate viewports still compare. Example: 24x40 is costly
    // because 40 > 36, 2000x600 is costly because 1,200,000 > 1,048,576, and 64x48 is neither.
    const double width = std::max(1u, v.width), height = std::max(1u, v.height);
    return height > 1.5 * width || width * height > 1024.0 * 1024.0;
}

// An instance the plug-in made, owned together with the seat (framebuffer and viewport) it was
// created on; every later call on it binds that seat.
struct LiveInstance {
    FFInstanceID id;
    std::unique_ptr<HostSeat> seat;
};

class CarelessHost {
public:
    // Member order matters here: dice_ is built before values_, which keeps a reference to it, and
    // report_ before checks_, which logs into report_.faults.
    CarelessHost(const player::ModuleHost& host, const FuzzOptions& options)
        : ffgl_(host.ffgl()), options_(options), dice_(options.seed), values_(dice_, host.description().parameters) {}

    FuzzReport run() {
        // The first count is taken before the host makes its own framebuffer and textures, and the
        // second after they are released, so only objects the plug-in left behind differ.
        report_.before = countLiveGLObjects();
        // Without the host framebuffer no call is made, and the report holds only this fault and
        // the first count.
        if (!makeHostObjects()) return std::move(report_);
        for (uint64_t call = 0; call < options_.calls; ++call) makeOneCall();
        releaseEverything();
        report_.after = countLiveGLObjects();
        checks_.census(report_.before, report_.after);
        return std::move(report_);
    }

private:
    bool makeHostObjects() {
        std::string error;
        // The shared seat, bound for every call that carries no live instance, whether the id is
        // null or already released.
        globalSeat_ = HostSeat::create(32, 24, error);
        if (!globalSeat_) {
            report_.faults.add("host framebuffer: " + error);
            return false;
        }
        // Exact, padded (picture in the bottom-left of a larger texture), 1x1 and a long thin one.
        const struct {
            int width, height, hardwareWidth, hardwareHeight;
        } shapes[] = {{24, 16, 0, 0}, {20, 12, 32, 16}, {1, 1, 0, 0}, {300, 7, 512, 8}};
        for (const auto& shape : shapes)
            textures_.push_back(player::HostTexture::upload(values_.aPicture(shape.width, shape.height),
                                                            shape.hardwareWidth, shape.hardwareHeight));
        return true;
    }

    void releaseEverything() {
        // Instances go newest first, each with its own seat bound as during its other calls. An
        // instance is dropped from live_ even when its DEINSTANTIATE fails.
        while (!live_.empty()) {
            LiveInstance& instance = live_.back();
            instance.seat->bind();
            if (!ffgl_.deinstantiate(instance.id)) report_.faults.add("clean-up: FF_DEINSTANTIATE_GL failed");
            checks_.contract(*instance.seat, "clean-up FF_DEINSTANTIATE_GL");
            live_.pop_back();
        }
        textures_.clear();
        globalSeat_.reset();
    }

    void makeOneCall() {
        ++report_.calls;
        // Out of 100: 25 frames, 15 parameter changes, 6 instantiations, 5 deinstantiations, 5
        // resizes, 5 time changes, 3 beat changes, and the other 36 any other code.
        const uint64_t roll = dice_.below(100);
        if (roll < 25) return processFrame();
        if (roll < 40) return setParameter();
        if (roll < 46) return instantiate();
        if (roll < 51) return deinstantiate();
        if (roll < 56) return resize();
        if (roll < 61) return setTime();
        if (roll < 64) return setBeat();
        return anyOtherCode();
    }

    // A live instance most of the time; sometimes none, or one already released.
    FFInstanceID anInstance(HostSeat*& seat) {
        seat = globalSeat_.get();
        const uint64_t roll = dice_.below(10);
        // Roll 0 (one in ten) or an empty live list gives a null id, and roll 1 gives a released
        // id when there is one; every other roll picks a live instance. Only a live pick moves
        // seat off globalSeat_.
        if (roll == 0 || live_.empty()) return nullptr;
        if (roll == 1 && !released_.empty()) return dice_.pick(released_);
        LiveInstance& instance = live_[dice_.below(live_.size())];
        seat = instance.seat.get();
        return instance.id;
    }

    // Makes one call with the seat's framebuffer and viewport bound, then checks the contract
    // and, where the host gave nothing to act on, that the plug-in refused.
    FFMixed call(uint32_t code, FFMixed input, FFInstanceID instance, HostSeat& seat, const std::string& what) {
        // report_.calls was already raised in makeOneCall, so when one method hands over to
        // another (an instantiation at the limit becoming a deinstantiation), both share one call
        // number.
        const std::string description = "call " + std::to_string(report_.calls) + ": code " + std::to_string(code) +
                                        (instance ? "" : " (no instance)") + " " + what;
        if (options_.trace) {
            std::fprintf(options_.trace, "%s\n", description.c_str());
            // Flushed before the call, so the trace names the call even if the process dies during
            // it.
            std::fflush(options_.trace);
        }
        seat.bind();
        const FFMixed result = ffgl_.call(code, input, instance);
        checks_.contract(seat, description);
        // Liveness is checked against live_, so a released id is judged the same as no instance.
        checks_.refusal(code, input, isLive(instance), result, description);
        return result;
    }

    bool isLive(FFInstanceID id) const {
        for (const LiveInstance& instance : live_)
            if (instance.id == id) return true;
        return false;
    }

    void processFrame() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        // Once report_.costlyFrames reaches options_.costlyFrames, a costly frame becomes a
        // resize, which draws a new viewport. Only live instances count toward the limit.
        if (isLive(instance) && costly(seat->viewport())) {
            if (report_.costlyFrames == options_.costlyFrames) return resize();
            ++report_.costlyFrames;
        }
        // 0 to 3 inputs, each a description of a host texture that aTexture may have altered; one
        // input pointer in eight is null.
        const uint32_t count = static_cast<uint32_t>(dice_.below(4));
        std::vector<FFGLTextureStruct> textures(count);
        std::vector<FFGLTextureStruct*> pointers(count);
        std::string what = "PROCESS_OPENGL on " + viewportText(seat->viewport()) + " with " + std::to_string(count) + " inputs";
        for (uint32_t i = 0; i < count; ++i) {
            textures[i] = values_.aTexture(textures_);
            pointers[i] = dice_.oneIn(8) ? nullptr : &textures[i];
            what += " " + (pointers[i] ? std::to_string(textures[i].Width) + "x" + std::to_string(textures[i].Height) +
                                             " in " + std::to_string(textures[i].HardwareWidth) + "x" +
                                             std::to_string(textures[i].HardwareHeight) + " #" +
                                             std::to_string(textures[i].Handle)
                                       : std::string("null"));
        }
        // The array pointer is null when there are no inputs and one time in ten otherwise, while
        // InputTextureCount still says count.
        ProcessOpenGLStruct frame = {count, pointers.empty() || dice_.oneIn(10) ? nullptr : pointers.data(),
                                     seat->framebuffer()};
        // Cleared only when an id is passed; with no instance the shared framebuffer keeps its
        // contents.
        if (instance) seat->clear();
        const bool nullFrame = dice_.oneIn(15);
        const FFMixed result =
            call(FF_PROCESS_OPENGL, ffMixedFromPointer(nullFrame ? nullptr : &frame), instance, *seat, what);
        if (result.UIntValue == FF_SUCCESS) ++report_.framesRendered;
    }

    void setParameter() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        SetParameterStruct change = {};
        // The index may lie past the parameters (see anIndex); parameterAt is then null and aValue
        // draws around 0..1.
        change.ParameterNumber = values_.anIndex();
        const float value = values_.aValue(values_.parameterAt(change.ParameterNumber));
        change.NewParameterValue = ffMixedFromFloat(value);
        const bool nullChange = dice_.oneIn(15);
        call(FF_SET_PARAMETER, ffMixedFromPointer(nullChange ? nullptr : &change), instance, *seat,
             "SET_PARAMETER " + std::to_string(change.ParameterNumber) + " = " + floatText(value));
    }

    void instantiate() {
        // At the instance limit the roll becomes a deinstantiation instead of growing live_.
        if (live_.size() >= options_.maxInstances) return deinstantiate();
        std::string error;
        // Each instance gets its own seat of 8..64 by 8..48 pixels, and the seat takes the drawn
        // viewport before the call.
        std::unique_ptr<HostSeat> seat = HostSeat::create(dice_.between(8, 64), dice_.between(8, 48), error);
        if (!seat) {
            report_.faults.add("host framebuffer: " + error);
            return;
        }
        const FFGLViewportStruct viewport = values_.aViewport();
        seat->setViewport(viewport);
        const bool nullViewport = dice_.oneIn(15);
        const FFMixed result = call(FF_INSTANTIATE_GL, ffMixedFromPointer(nullViewport ? nullptr : &viewport), nullptr,
                                    *seat, "INSTANTIATE_GL " + (nullViewport ? "null" : viewportText(viewport)));
        // Both null and FF_FAIL_POINTER mean no instance; the unused seat is then destroyed with
        // its unique_ptr.
        const bool made = result.PointerValue && reinterpret_cast<uintptr_t>(result.PointerValue) != FF_FAIL_POINTER;
        // An instance made from a null viewport is a fault, but it is still recorded below so that
        // clean-up releases it.
        if (nullViewport && made) report_.faults.add("INSTANTIATE_GL made an instance without a viewport");
        if (!made) return;
        ++report_.instancesMade;
        live_.push_back({result.PointerValue, std::move(seat)});
    }

    void deinstantiate() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        const FFMixed result = call(FF_DEINSTANTIATE_GL, ffMixedFromUInt(0), instance, *seat, "DEINSTANTIATE_GL");
        // Null and released ids are judged only by the refusal check. A live id moves to released_
        // even when its call failed, so later calls can pass it as a stale instance.
        if (!isLive(instance)) return;
        if (result.UIntValue != FF_SUCCESS) report_.faults.add("DEINSTANTIATE_GL of a live instance failed");
        released_.push_back(instance);
        for (auto it = live_.begin(); it != live_.end(); ++it)
            if (it->id == instance) {
                live_.erase(it);
                break;
            }
    }

    void resize() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        const FFGLViewportStruct viewport = values_.aViewport();
        const bool nullViewport = dice_.oneIn(15);
        // Only a live instance's own seat takes the new viewport, so later contract checks on it
        // use that viewport; globalSeat_ keeps its own.
        if (isLive(instance) && !nullViewport) seat->setViewport(viewport);
        call(FF_RESIZE, ffMixedFromPointer(nullViewport ? nullptr : &viewport), instance, *seat,
             "RESIZE " + (nullViewport ? "null" : viewportText(viewport)));
    }

    void setTime() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        // aTime moves the shared host clock, so successive calls see one clock that mostly steps
        // by 1/60 s.
        double seconds = values_.aTime();
        const bool nullTime = dice_.oneIn(15);
        call(FF_SET_TIME, ffMixedFromPointer(nullTime ? nullptr : &seconds), instance, *seat,
             "SET_TIME " + (nullTime ? "null" : floatText(seconds)));
    }

    void setBeat() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        // bpm is aValue's default 0..1 draw times 200, so ordinary values fall in 0..200 while
        // NaN, infinities and huge values carry through; barPhase stays unscaled.
        SetBeatinfoStruct beat = {values_.aValue(nullptr) * 200.0f, values_.aValue(nullptr)};
        const bool nullBeat = dice_.oneIn(15);
        call(FF_SET_BEATINFO, ffMixedFromPointer(nullBeat ? nullptr : &beat), instance, *seat,
             "SET_BEATINFO " + floatText(beat.bpm) + " " + floatText(beat.barPhase));
    }

    // Every other code, up to a few past the last known one, and now and then any 32-bit code.
    void anyOtherCode() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        // below(FF_GET_PARAM_DISPLAY_NAME + 4) spans 0 to three codes past
        // FF_GET_PARAM_DISPLAY_NAME.
        uint32_t code = static_cast<uint32_t>(dice_.below(FF_GET_PARAM_DISPLAY_NAME + 4));
        if (dice_.oneIn(20)) code = static_cast<uint32_t>(dice_.bits());
        // Rare: a host that deinitialises while instances live, then carries on.
        if (code == FF_DEINITIALISE && !dice_.oneIn(10)) code = FF_INITIALISE_V2;
        // Both instance codes go to instantiate(), which itself turns into a deinstantiation at
        // the limit, so live_ and released_ are kept only by those methods.
        if (code == FF_INSTANTIATE_GL || code == FF_DEINSTANTIATE_GL) return instantiate();

        // One pointer-taking call in six gets a null input; other codes keep the index input.
        const bool nullInput = takesPointer(code) && dice_.oneIn(6);
        std::string what = "with ";
        // The index may have random bits in the rest of the value (see anIndexInput); codes
        // without a struct get it as it is.
        FFMixed input = values_.anIndexInput();
        // Everything a pointer input may point at; the plug-in may write into it.
        GetRangeStruct range = {input.UIntValue, {0.0f, 0.0f}};
        GetParameterElementNameStruct element = {input.UIntValue, static_cast<uint32_t>(dice_.below(6))};
        SetParameterElementValueStruct elementValue = {input.UIntValue, element.ElementNumber, ffMixedFromFloat(values_.aValue(nullptr))};
        SetHostinfoStruct hostInfo = {dice_.oneIn(4) ? nullptr : "careless host", dice_.oneIn(4) ? nullptr : "0.1"};
        GetThumbnailStruct thumbnail = {7, 7, nullptr};
        ParamEventStruct events[4] = {};
        // Asks for 0..4 events into an array of 4, never more than it holds.
        GetParamEventsStruct eventRequest = {static_cast<uint32_t>(dice_.below(5)), events};
        char text[64];
        std::memset(text, 'x', sizeof text);
        // One string buffer in five has a null address, and maxToWrite is 0..64, so stringBounds
        // inspects a byte only when maxToWrite is below 64.
        GetStringStruct string = {input.UIntValue,
                                  {dice_.oneIn(5) ? nullptr : text, static_cast<uint32_t>(dice_.below(sizeof text + 1))}};
        double seconds = values_.aTime();
        void* pointer = nullptr;
        switch (code) {
        case FF_GET_RANGE: pointer = &range; break;
        case FF_GET_PARAMETER_ELEMENT_NAME:
        case FF_GET_PARAMETER_ELEMENT_VALUE:
        case FF_GET_FILE_PARAMETER_EXTENSION:
        case FF_GET_SEPARATOR_ELEMENT_INDEX: pointer = &element; break;
        case FF_SET_PARAMETER_ELEMENT_VALUE: pointer = &elementValue; break;
        case FF_SET_HOSTINFO: pointer = &hostInfo; break;
        case FF_GET_THUMBNAIL: pointer = &thumbnail; break;
        case FF_GET_PARAMETER_EVENTS: pointer = &eventRequest; break;
        case FF_GET_PARAM_GROUP:
        case FF_GET_PARAM_DISPLAY_NAME: pointer = &string; break;
        case FF_SET_TIME: pointer = &seconds; break;
        // Codes with their own generators go there, so their arguments are built the usual way and
        // liveness and seat viewports stay tracked.
        case FF_PROCESS_OPENGL: return processFrame();
        case FF_SET_PARAMETER: return setParameter();
        case FF_RESIZE: return resize();
        case FF_SET_BEATINFO: return setBeat();
        default: break;
        }
        if (pointer) {
            input = ffMixedFromPointer(nullInput ? nullptr : pointer);
            // range.parameterNumber equals input.UIntValue, which is the index every struct here
            // carries.
            what += nullInput ? "null" : "a struct for index " + std::to_string(range.parameterNumber);
        } else {
            what += "index " + std::to_string(input.UIntValue);
        }
        const FFMixed result = call(code, input, instance, *seat, what);
        // Run after every catch-all call; when the string struct was not passed, the buffer stays
        // all 'x' and the check passes.
        checks_.stringBounds(code, string, text, sizeof text);
        CallChecks::readAnswer(code, result);
    }

    const player::FFGLHost& ffgl_;
    const FuzzOptions& options_;
    Dice dice_;
    CarelessValues values_;
    FuzzReport report_;
    CallChecks checks_{report_.faults};
    std::unique_ptr<HostSeat> globalSeat_;
    std::vector<std::unique_ptr<player::HostTexture>> textures_;
    std::vector<LiveInstance> live_;
    // Ids already deinstantiated, kept so calls can pass a stale instance; entries are only ever
    // added.
    std::vector<FFInstanceID> released_;
};

}  // namespace

FuzzReport fuzzCarelessly(const player::ModuleHost& host, const FuzzOptions& options) {
    return CarelessHost(host, options).run();
}

}  // namespace fx::stress
