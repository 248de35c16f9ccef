#include "tools/stress/careless_host.h"

#include <GL/glew.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "tools/stress/dice.h"

namespace fx::stress {
namespace {

using player::ParameterDescription;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Codes whose input is a pointer; a null one must be refused.
bool takesPointer(uint32_t code) {
    switch (code) {
    case FF_SET_PARAMETER:
    case FF_PROCESS_OPENGL:
    case FF_INSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_RESIZE:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_GET_RANGE:
    case FF_GET_THUMBNAIL:
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_PARAMETER_EVENTS:
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
    case FF_GET_PARAM_GROUP:
    case FF_GET_PARAM_DISPLAY_NAME: return true;
    default: return false;
    }
}

// Codes that act on one instance; without a live one they must fail.
bool needsInstance(uint32_t code) {
    switch (code) {
    case FF_GET_PARAMETER_DISPLAY:
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER:
    case FF_GET_INPUT_STATUS:
    case FF_PROCESS_OPENGL:
    case FF_DEINSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_RESIZE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
    case FF_GET_PARAMETER_EVENTS:
    case FF_ENABLE_PLUGIN_CAP:
    case FF_GET_PARAM_DISPLAY_NAME: return true;
    default: return false;
    }
}

// Codes that answer a pointer, where failure is a null pointer.
bool answersPointer(uint32_t code) {
    return code == FF_GET_PARAMETER_ELEMENT_NAME || code == FF_GET_FILE_PARAMETER_EXTENSION;
}

// Touches every byte of a returned string, so a sanitizer sees a read of freed or foreign memory.
size_t readString(const void* text, size_t limit) {
    if (!text || reinterpret_cast<uintptr_t>(text) == FF_FAIL_POINTER) return 0;
    return strnlen(static_cast<const char*>(text), limit);
}

std::string viewportText(const FFGLViewportStruct& v) {
    return "{" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.width) + ", " +
           std::to_string(v.height) + "}";
}

std::string floatText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The helper fields follow the viewport's aspect and the output its area: a frame on a tall or
// huge viewport costs seconds to a minute on the software renderer.
bool costly(const FFGLViewportStruct& v) {
    const double width = std::max(1u, v.width), height = std::max(1u, v.height);
    return height > 1.5 * width || width * height > 1024.0 * 1024.0;
}

struct LiveInstance {
    FFInstanceID id;
    std::unique_ptr<HostSeat> seat;
};

class CarelessHost {
public:
    CarelessHost(const player::ModuleHost& host, const FuzzOptions& options)
        : ffgl_(host.ffgl()), parameters_(host.description().parameters), options_(options), dice_(options.seed) {}

    FuzzReport run() {
        report_.before = countLiveGLObjects();
        if (!makeHostObjects()) return std::move(report_);
        for (uint64_t call = 0; call < options_.calls; ++call) makeOneCall();
        releaseEverything();
        report_.after = countLiveGLObjects();
        if (report_.after != report_.before)
            report_.faults.add("GL objects before the run: " + report_.before.describe() +
                               "; after it: " + report_.after.describe());
        return std::move(report_);
    }

private:
    bool makeHostObjects() {
        std::string error;
        globalSeat_ = HostSeat::create(32, 24, error);
        if (!globalSeat_) {
            report_.faults.add("host framebuffer: " + error);
            return false;
        }
        // Exact, padded (picture in the bottom-left of a larger texture), 1x1 and a long thin one.
        const struct {
            int width, height, hardwareWidth, hardwareHeight;
        } shapes[] = {{24, 16, 0, 0}, {20, 12, 32, 16}, {1, 1, 0, 0}, {300, 7, 512, 8}};
        for (const auto& shape : shapes) {
            player::Image picture(shape.width, shape.height);
            for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = static_cast<uint8_t>(dice_.below(256));
            for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
            textures_.push_back(player::HostTexture::upload(picture, shape.hardwareWidth, shape.hardwareHeight));
        }
        return true;
    }

    void releaseEverything() {
        while (!live_.empty()) {
            LiveInstance& instance = live_.back();
            instance.seat->bind();
            if (!ffgl_.deinstantiate(instance.id)) report_.faults.add("clean-up: FF_DEINSTANTIATE_GL failed");
            checkContract(*instance.seat, "clean-up FF_DEINSTANTIATE_GL");
            live_.pop_back();
        }
        textures_.clear();
        globalSeat_.reset();
    }

    void makeOneCall() {
        ++report_.calls;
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

    // --- choosing what a careless host sends ---

    // A live instance most of the time; sometimes none, or one already released.
    FFInstanceID anInstance(HostSeat*& seat) {
        seat = globalSeat_.get();
        const uint64_t roll = dice_.below(10);
        if (roll == 0 || live_.empty()) return nullptr;
        if (roll == 1 && !released_.empty()) return dice_.pick(released_);
        LiveInstance& instance = live_[dice_.below(live_.size())];
        seat = instance.seat.get();
        return instance.id;
    }

    uint32_t anIndex() {
        const uint32_t count = static_cast<uint32_t>(parameters_.size());
        switch (dice_.below(8)) {
        case 0: return std::numeric_limits<uint32_t>::max();
        case 1: return count + static_cast<uint32_t>(dice_.below(4));
        case 2: return static_cast<uint32_t>(dice_.bits());
        default: return count == 0 ? 0 : static_cast<uint32_t>(dice_.below(count));
        }
    }

    // An index in the low 32 bits; hosts may leave junk in the upper ones.
    FFMixed anIndexInput() {
        FFMixed input;
        input.PointerValue = nullptr;
        if (dice_.oneIn(3)) input.PointerValue = reinterpret_cast<void*>(static_cast<uintptr_t>(dice_.bits()));
        input.UIntValue = anIndex();
        return input;
    }

    const ParameterDescription* parameterAt(uint32_t index) const {
        return index < parameters_.size() ? &parameters_[index] : nullptr;
    }

    float aValue(const ParameterDescription* parameter) {
        const RangeStruct range = parameter ? parameter->range : RangeStruct{0.0f, 1.0f};
        switch (dice_.below(20)) {
        case 0: return kNaN;
        case 1: return kInf;
        case 2: return -kInf;
        case 3: return 1e30f;
        case 4: return -1e30f;
        case 5: return FLT_MAX;
        case 6: return 1e-40f;  // denormal
        case 7: return -0.0f;
        case 8: return -dice_.between(0.0f, 100.0f);
        case 9: return 11.7f;
        case 10: return 4294967296.0f;
        case 11: return range.min - 1.0f;
        case 12: return range.max + 1.0f;
        case 13: return dice_.oneIn(2) ? range.min : range.max;
        case 14:
            if (parameter && !parameter->optionValues.empty())
                return dice_.pick(parameter->optionValues) + dice_.between(-0.4f, 0.4f);
            [[fallthrough]];
        default: return dice_.between(range.min, range.max);
        }
    }

    FFGLViewportStruct aViewport() {
        const uint32_t big = std::numeric_limits<uint32_t>::max();
        // Extreme ones cost seconds a frame on the software renderer: one in eight.
        switch (dice_.oneIn(8) ? dice_.below(11) : 11) {
        case 0: return {0, 0, 0, 24};
        case 1: return {0, 0, 32, 0};
        case 2: return {0, 0, 1, 1};
        case 3: return {0, 0, 6, 2306};
        case 4: return {0, 0, 2924, 259559769};
        case 5: return {0, 0, 259559769, 3};
        case 6: return {0, 0, big, big};
        case 7: return {0, 0, 65536, 65536};
        case 8: return {0x80000000u, 0x80000000u, 16, 16};
        case 9:
            return {static_cast<uint32_t>(dice_.bits()), static_cast<uint32_t>(dice_.bits()),
                    static_cast<uint32_t>(dice_.bits()), static_cast<uint32_t>(dice_.bits())};
        case 10: return {0, 0, static_cast<uint32_t>(dice_.between(1, 9000)), static_cast<uint32_t>(dice_.between(1, 9000))};
        default: {
            // A part of the host's framebuffer, as a host drawing several layers into one target
            // uses, from wide to a portrait twice as high.
            const int width = dice_.between(1, 64);
            return {static_cast<uint32_t>(dice_.below(8)), static_cast<uint32_t>(dice_.below(8)),
                    static_cast<uint32_t>(width), static_cast<uint32_t>(dice_.between(1, std::min(48, 2 * width)))};
        }
        }
    }

    FFGLTextureStruct aTexture() {
        FFGLTextureStruct texture = dice_.pick(textures_)->description();
        switch (dice_.below(10)) {
        case 0: texture.Width = texture.HardwareWidth * 3; break;  // a picture larger than its texture
        case 1: texture.Height = texture.HardwareHeight + 5; break;
        case 2: texture.Width = 0; break;
        case 3: texture.HardwareHeight = 0; break;
        case 4: texture.Handle = 0; break;
        case 5: texture.Width = texture.Height = std::numeric_limits<uint32_t>::max(); break;
        default: break;
        }
        return texture;
    }

    double aTime() {
        switch (dice_.below(12)) {
        case 0: break;  // stalls
        case 1: hostTime_ -= dice_.unit() * 100.0; break;
        case 2: return std::numeric_limits<double>::quiet_NaN();
        case 3: return std::numeric_limits<double>::infinity();
        case 4: return -std::numeric_limits<double>::infinity();
        case 5: return 1e300;
        case 6: return -dice_.unit() * 1e6;
        case 7: hostTime_ += 3600.0 * 24.0; break;
        default: hostTime_ += 1.0 / 60.0; break;
        }
        return hostTime_;
    }

    // --- making calls ---

    // Makes one call with the seat's framebuffer and viewport bound, then checks the contract
    // and, where the host gave nothing to act on, that the plug-in refused.
    FFMixed call(uint32_t code, FFMixed input, FFInstanceID instance, HostSeat& seat, const std::string& what) {
        const std::string description = "call " + std::to_string(report_.calls) + ": code " + std::to_string(code) +
                                        (instance ? "" : " (no instance)") + " " + what;
        if (options_.trace) {
            std::fprintf(options_.trace, "%s\n", description.c_str());
            std::fflush(options_.trace);
        }
        seat.bind();
        const FFMixed result = ffgl_.call(code, input, instance);
        checkContract(seat, description);
        const bool nothingToActOn = (takesPointer(code) && input.PointerValue == nullptr) ||
                                    (needsInstance(code) && !isLive(instance));
        if (nothingToActOn) {
            const bool refused = answersPointer(code) ? result.PointerValue == nullptr : result.UIntValue == FF_FAIL;
            if (!refused) report_.faults.add(description + ": answered " + std::to_string(result.UIntValue) +
                                             " instead of refusing");
        }
        return result;
    }

    void checkContract(const HostSeat& seat, const std::string& description) {
        for (const std::string& violation : seat.contractViolations())
            report_.faults.add(description + ": " + violation);
    }

    bool isLive(FFInstanceID id) const {
        for (const LiveInstance& instance : live_)
            if (instance.id == id) return true;
        return false;
    }

    void processFrame() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        if (isLive(instance) && costly(seat->viewport())) {
            if (report_.costlyFrames == options_.costlyFrames) return resize();
            ++report_.costlyFrames;
        }
        const uint32_t count = static_cast<uint32_t>(dice_.below(4));
        std::vector<FFGLTextureStruct> textures(count);
        std::vector<FFGLTextureStruct*> pointers(count);
        std::string what = "PROCESS_OPENGL on " + viewportText(seat->viewport()) + " with " + std::to_string(count) + " inputs";
        for (uint32_t i = 0; i < count; ++i) {
            textures[i] = aTexture();
            pointers[i] = dice_.oneIn(8) ? nullptr : &textures[i];
            what += " " + (pointers[i] ? std::to_string(textures[i].Width) + "x" + std::to_string(textures[i].Height) +
                                             " in " + std::to_string(textures[i].HardwareWidth) + "x" +
                                             std::to_string(textures[i].HardwareHeight) + " #" +
                                             std::to_string(textures[i].Handle)
                                       : std::string("null"));
        }
        ProcessOpenGLStruct frame = {count, pointers.empty() || dice_.oneIn(10) ? nullptr : pointers.data(),
                                     seat->framebuffer()};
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
        change.ParameterNumber = anIndex();
        const float value = aValue(parameterAt(change.ParameterNumber));
        change.NewParameterValue = ffMixedFromFloat(value);
        const bool nullChange = dice_.oneIn(15);
        call(FF_SET_PARAMETER, ffMixedFromPointer(nullChange ? nullptr : &change), instance, *seat,
             "SET_PARAMETER " + std::to_string(change.ParameterNumber) + " = " + floatText(value));
    }

    void instantiate() {
        if (live_.size() >= options_.maxInstances) return deinstantiate();
        std::string error;
        std::unique_ptr<HostSeat> seat = HostSeat::create(dice_.between(8, 64), dice_.between(8, 48), error);
        if (!seat) {
            report_.faults.add("host framebuffer: " + error);
            return;
        }
        const FFGLViewportStruct viewport = aViewport();
        seat->setViewport(viewport);
        const bool nullViewport = dice_.oneIn(15);
        const FFMixed result = call(FF_INSTANTIATE_GL, ffMixedFromPointer(nullViewport ? nullptr : &viewport), nullptr,
                                    *seat, "INSTANTIATE_GL " + (nullViewport ? "null" : viewportText(viewport)));
        const bool made = result.PointerValue && reinterpret_cast<uintptr_t>(result.PointerValue) != FF_FAIL_POINTER;
        if (nullViewport && made) report_.faults.add("INSTANTIATE_GL made an instance without a viewport");
        if (!made) return;
        ++report_.instancesMade;
        live_.push_back({result.PointerValue, std::move(seat)});
    }

    void deinstantiate() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        const FFMixed result = call(FF_DEINSTANTIATE_GL, ffMixedFromUInt(0), instance, *seat, "DEINSTANTIATE_GL");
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
        const FFGLViewportStruct viewport = aViewport();
        const bool nullViewport = dice_.oneIn(15);
        if (isLive(instance) && !nullViewport) seat->setViewport(viewport);
        call(FF_RESIZE, ffMixedFromPointer(nullViewport ? nullptr : &viewport), instance, *seat,
             "RESIZE " + (nullViewport ? "null" : viewportText(viewport)));
    }

    void setTime() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        double seconds = aTime();
        const bool nullTime = dice_.oneIn(15);
        call(FF_SET_TIME, ffMixedFromPointer(nullTime ? nullptr : &seconds), instance, *seat,
             "SET_TIME " + (nullTime ? "null" : floatText(seconds)));
    }

    void setBeat() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        SetBeatinfoStruct beat = {aValue(nullptr) * 200.0f, aValue(nullptr)};
        const bool nullBeat = dice_.oneIn(15);
        call(FF_SET_BEATINFO, ffMixedFromPointer(nullBeat ? nullptr : &beat), instance, *seat,
             "SET_BEATINFO " + floatText(beat.bpm) + " " + floatText(beat.barPhase));
    }

    // Every other code, up to a few past the last known one, and now and then any 32-bit code.
    void anyOtherCode() {
        HostSeat* seat = nullptr;
        const FFInstanceID instance = anInstance(seat);
        uint32_t code = static_cast<uint32_t>(dice_.below(FF_GET_PARAM_DISPLAY_NAME + 4));
        if (dice_.oneIn(20)) code = static_cast<uint32_t>(dice_.bits());
        // Rare: a host that deinitialises while instances live, then carries on.
        if (code == FF_DEINITIALISE && !dice_.oneIn(10)) code = FF_INITIALISE_V2;
        if (code == FF_INSTANTIATE_GL || code == FF_DEINSTANTIATE_GL) return instantiate();

        const bool nullInput = takesPointer(code) && dice_.oneIn(6);
        std::string what = "with ";
        FFMixed input = anIndexInput();
        // Everything a pointer input may point at; the plug-in may write into it.
        GetRangeStruct range = {input.UIntValue, {0.0f, 0.0f}};
        GetParameterElementNameStruct element = {input.UIntValue, static_cast<uint32_t>(dice_.below(6))};
        SetParameterElementValueStruct elementValue = {input.UIntValue, element.ElementNumber, ffMixedFromFloat(aValue(nullptr))};
        SetHostinfoStruct hostInfo = {dice_.oneIn(4) ? nullptr : "careless host", dice_.oneIn(4) ? nullptr : "0.1"};
        GetThumbnailStruct thumbnail = {7, 7, nullptr};
        ParamEventStruct events[4] = {};
        GetParamEventsStruct eventRequest = {static_cast<uint32_t>(dice_.below(5)), events};
        char text[64];
        std::memset(text, 'x', sizeof text);
        GetStringStruct string = {input.UIntValue,
                                  {dice_.oneIn(5) ? nullptr : text, static_cast<uint32_t>(dice_.below(sizeof text + 1))}};
        double seconds = aTime();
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
        case FF_PROCESS_OPENGL: return processFrame();
        case FF_SET_PARAMETER: return setParameter();
        case FF_RESIZE: return resize();
        case FF_SET_BEATINFO: return setBeat();
        default: break;
        }
        if (pointer) {
            input = ffMixedFromPointer(nullInput ? nullptr : pointer);
            what += nullInput ? "null" : "a struct for index " + std::to_string(range.parameterNumber);
        } else {
            what += "index " + std::to_string(input.UIntValue);
        }
        const FFMixed result = call(code, input, instance, *seat, what);
        if (string.stringBuffer.address && string.stringBuffer.maxToWrite < sizeof text &&
            text[string.stringBuffer.maxToWrite] != 'x')
            report_.faults.add("code " + std::to_string(code) + " wrote past maxToWrite " +
                               std::to_string(string.stringBuffer.maxToWrite));
        readAnswer(code, result);
    }

    // Reads what a pointer answer points at, as a host would.
    void readAnswer(uint32_t code, FFMixed result) {
        switch (code) {
        case FF_GET_PARAMETER_NAME:
        case FF_GET_PARAMETER_ELEMENT_NAME:
        case FF_GET_PLUGIN_SHORT_NAME:
        case FF_GET_FILE_PARAMETER_EXTENSION: readString(result.PointerValue, 4096); break;
        case FF_GET_PARAMETER_DISPLAY: readString(result.PointerValue, 16); break;
        case FF_GET_INFO:
            if (result.PointerValue) readString(static_cast<const PluginInfoStruct*>(result.PointerValue)->PluginName, 16);
            break;
        case FF_GET_EXTENDED_INFO:
            if (result.PointerValue) {
                const auto* info = static_cast<const PluginExtendedInfoStruct*>(result.PointerValue);
                readString(info->Description, 4096);
                readString(info->About, 4096);
            }
            break;
        default: break;
        }
    }

    const player::FFGLHost& ffgl_;
    const std::vector<ParameterDescription>& parameters_;
    const FuzzOptions& options_;
    Dice dice_;
    FuzzReport report_;
    std::unique_ptr<HostSeat> globalSeat_;
    std::vector<std::unique_ptr<player::HostTexture>> textures_;
    std::vector<LiveInstance> live_;
    std::vector<FFInstanceID> released_;
    double hostTime_ = 0.0;
};

}  // namespace

FuzzReport fuzzCarelessly(const player::ModuleHost& host, const FuzzOptions& options) {
    return CarelessHost(host, options).run();
}

}  // namespace fx::stress
