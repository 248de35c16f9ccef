/*
 * Routes FreeFrameGL function codes to their handlers and packs every answer into an FFMixed.
 * Global and parameter queries are answered by describeParameter, either from a describer instance
 * made from the registered plug-in info or from a named live instance. Codes that act on an
 * instance go to instanceCall, which looks the instance up before anything else. Instances enter
 * the table in instantiateGL and leave it on FF_DEINSTANTIATE_GL. Dispatch catches every exception
 * and answers FF_FAIL.
 */
#include "ffgl/plugin/dispatch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "ffgl/ex/host_log.h"
#include "ffgl/ex/no_destructor.h"
#include "ffgl/plugin/gl_entry_points.h"
#include "ffgl/plugin/instances.h"
#include "ffgl/plugin/plugin.h"
#include "ffgl/plugin/plugin_info.h"

namespace ffgl {
namespace {

// Answers the global queries; made at FF_INITIALISE_V2 or on the first query that needs it, and
// kept where a host's exit handlers still find it. Hosts may ask from several threads.
struct Describer {
    // Serialises the lazy creation in describer() against the reset in forgetDescriber().
    std::mutex mutex;
    std::unique_ptr<CFFGLPlugin> instance;
};

Describer& describing() {
    static ffglex::NoDestructor<Describer> describer;
    return describer.get();
}

FFMixed failed() { return ffMixedFromUInt(FF_FAIL); }
FFMixed answer(FFResult value) { return ffMixedFromUInt(value); }
FFMixed pointerTo(const void* p) { return ffMixedFromPointer(p); }
FFMixed floatAnswer(float value) { return ffMixedFromFloat(value); }

const CFFGLPluginInfo* registeredInfo() { return CFFGLPluginInfo::Registered(); }

// Made once and never changed until FF_DEINITIALISE, which a host sends only when it is done.
const CFFGLPlugin* describer() {
    Describer& d = describing();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Without registered info the instance stays null, so each later query checks again and fails.
    if (!d.instance) {
        if (const CFFGLPluginInfo* info = registeredInfo()) d.instance = info->CreateInstance();
    }
    // The pointer is used after the lock is released; it stays valid until forgetDescriber resets
    // it.
    return d.instance.get();
}

void forgetDescriber() {
    Describer& d = describing();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.instance.reset();
}

// Codes 31, 35, 36 and 45 answer for the named instance when there is one.
const CFFGLPluginManager* describerFor(FFInstanceID id) {
    // Any nonzero id is looked up among live instances and never falls back to the describer; a
    // null result makes describeParameter fail.
    if (id) return FindInstance(id);
    return describer();
}

template <class T>
T* inputPointer(FFMixed input) {
    return static_cast<T*>(input.PointerValue);
}

// Host buffers get at most maxToWrite bytes and no terminator.
FFMixed copyToHostBuffer(const StringBufferStruct& buffer, const std::string& text) {
    if (!buffer.address || buffer.maxToWrite == 0) return failed();
    // Text longer than the buffer is cut, and no terminator is written. Example: "Color" into
    // maxToWrite 3 writes "Col".
    std::memcpy(buffer.address, text.data(), std::min<std::size_t>(text.size(), buffer.maxToWrite));
    return answer(FF_SUCCESS);
}

FFMixed capability(uint32_t cap) {
    const CFFGLPlugin* plugin = describer();
    if (!plugin) return failed();
    switch (cap) {
    case FF_CAP_SET_TIME: return answer(plugin->GetTimeSupported() ? FF_TRUE : FF_FALSE);
    case FF_CAP_MINIMUM_INPUT_FRAMES: return answer(plugin->GetMinInputs());
    case FF_CAP_MAXIMUM_INPUT_FRAMES: return answer(plugin->GetMaxInputs());
    case FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION: return answer(FF_FALSE);
    // Capabilities not listed answer FF_UNSUPPORTED rather than FF_FAIL.
    default: return answer(FF_UNSUPPORTED);
    }
}

FFMixed thumbnail(GetThumbnailStruct* request) {
    if (!request) return failed();
    // The sizes are zeroed so that the host's struct describes no image alongside the failure.
    request->width = 0;
    request->height = 0;
    return failed();  // no thumbnail
}

// Parameter queries that need no instance.
FFMixed describeParameter(uint32_t code, FFMixed input, const CFFGLPluginManager* plugin) {
    // The two text codes answer a null pointer instead of FF_FAIL, because the host reads their
    // answer as a string pointer.
    const bool returnsText = code == FF_GET_PARAMETER_NAME || code == FF_GET_PARAMETER_ELEMENT_NAME;
    if (!plugin) return returnsText ? pointerTo(nullptr) : failed();

    switch (code) {
    case FF_GET_NUM_PARAMETERS: return answer(plugin->GetNumParams());
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: return answer(0);  // no file parameters
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
        // Both codes send the same {parameter, element} pair.
        const auto* request = inputPointer<const GetParameterElementNameStruct>(input);
        const ParamInfo* param = request ? plugin->GetParamInfo(request->ParameterNumber) : nullptr;
        // A null request never reaches the element check, because param is then null.
        if (!param || request->ElementNumber >= param->elements.size())
            return returnsText ? pointerTo(nullptr) : failed();
        const ParamElement& element = param->elements[request->ElementNumber];
        return code == FF_GET_PARAMETER_ELEMENT_NAME ? pointerTo(element.name.c_str()) : floatAnswer(element.value);
    }
    case FF_GET_RANGE: {
        auto* request = inputPointer<GetRangeStruct>(input);
        const ParamInfo* param = request ? plugin->GetParamInfo(request->parameterNumber) : nullptr;
        if (!param) return failed();
        // The range is written into the host's own struct.
        request->range = param->range;
        return answer(FF_SUCCESS);
    }
    case FF_GET_PARAM_GROUP: {
        const auto* request = inputPointer<GetStringStruct>(input);
        const ParamInfo* param = request ? plugin->GetParamInfo(request->parameterNumber) : nullptr;
        return param ? copyToHostBuffer(request->stringBuffer, param->group) : failed();
    }
    default: break;
    }

    // The remaining codes take the parameter index in the low 32 bits.
    const ParamInfo* param = plugin->GetParamInfo(input.UIntValue);
    if (!param) return returnsText ? pointerTo(nullptr) : failed();
    switch (code) {
    case FF_GET_PARAMETER_NAME: return pointerTo(param->name.c_str());
    case FF_GET_PARAMETER_DEFAULT: return floatAnswer(param->defaultValue);
    case FF_GET_PARAMETER_TYPE: return answer(param->type);
    case FF_GET_NUM_PARAMETER_ELEMENTS: return answer(static_cast<FFResult>(param->elements.size()));
    case FF_GET_PARAMETER_USAGE: return answer(param->usage);
    case FF_GET_PRAMETER_VISIBILITY: return answer(param->visible ? FF_TRUE : FF_FALSE);
    default: return failed();
    }
}

FFMixed instantiateGL(const FFGLViewportStruct* viewport) {
    const FFMixed instantiationFailed = pointerTo(reinterpret_cast<const void*>(FF_FAIL_POINTER));
    // FF_FAIL_POINTER is the value a host takes as a failed instantiation.
    if (!viewport) return instantiationFailed;
    std::unique_ptr<CFFGLPlugin> instance = CreateInstanceWithDefaults();
    // If any step fails, the unique_ptr destroys the half-made instance; only on success does
    // ownership pass to the instance table, whose returned id goes to the host.
    if (!instance || !LoadGLEntryPointsOnce() || instance->StartGL(*viewport) != FF_SUCCESS)
        return instantiationFailed;
    return pointerTo(AddInstance(std::move(instance)));
}

// Codes that act on one live instance; the instance is checked before anything else.
FFMixed instanceCall(uint32_t code, FFMixed input, FFInstanceID id) {
    CFFGLPlugin* plugin = FindInstance(id);
    if (!plugin) return failed();

    switch (code) {
    // The instance is first taken out of the table, then StopGL runs on the object returned.
    case FF_DEINSTANTIATE_GL: RemoveInstance(id)->StopGL(); return answer(FF_SUCCESS);
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_SET_SAMPLERATE: return answer(FF_SUCCESS);
    case FF_SET_PARAMETER_ELEMENT_VALUE: return failed();  // no parameter here takes element values
    case FF_GET_INPUT_STATUS:
        // Example: with 2 inputs at most, inputs 0 and 1 answer FF_INPUT_INUSE and input 2 answers
        // FF_FAIL.
        return answer(input.UIntValue < plugin->GetMaxInputs() ? FF_INPUT_INUSE : FF_FAIL);
    case FF_PROCESS_OPENGL: {
        auto* frame = inputPointer<ProcessOpenGLStruct>(input);
        return frame ? answer(plugin->Process(*frame)) : failed();
    }
    case FF_SET_TIME: {
        const auto* seconds = inputPointer<const double>(input);
        if (!seconds) return failed();
        plugin->SetTime(*seconds);
        return answer(FF_SUCCESS);
    }
    case FF_SET_BEATINFO: {
        const auto* beat = inputPointer<const SetBeatinfoStruct>(input);
        if (!beat) return failed();
        plugin->SetBeatInfo(beat->bpm, beat->barPhase);
        return answer(FF_SUCCESS);
    }
    // Host info is only checked for being non-null; nothing of it is kept.
    case FF_SET_HOSTINFO: return input.PointerValue ? answer(FF_SUCCESS) : failed();
    case FF_RESIZE: {
        const auto* viewport = inputPointer<const FFGLViewportStruct>(input);
        if (!viewport) return failed();
        plugin->Resize(*viewport);
        return answer(FF_SUCCESS);
    }
    case FF_GET_PARAMETER_EVENTS: {
        auto* request = inputPointer<GetParamEventsStruct>(input);
        if (!request) return failed();
        request->numEvents = 0;  // this kit never raises parameter events
        return answer(FF_SUCCESS);
    }
    case FF_SET_PARAMETER: {
        const auto* request = inputPointer<const SetParameterStruct>(input);
        // The index is checked here before SetFloatParameter ever sees it.
        if (!request || !plugin->GetParamInfo(request->ParameterNumber)) return failed();
        return answer(plugin->SetFloatParameter(request->ParameterNumber, ffMixedToFloat(request->NewParameterValue)));
    }
    case FF_GET_PARAM_DISPLAY_NAME: {
        const auto* request = inputPointer<const GetStringStruct>(input);
        const ParamInfo* param = request ? plugin->GetParamInfo(request->parameterNumber) : nullptr;
        return param ? copyToHostBuffer(request->stringBuffer, param->displayName) : failed();
    }
    default: break;
    }

    // The remaining codes take the parameter index in the low 32 bits.
    const unsigned index = input.UIntValue;
    if (!plugin->GetParamInfo(index)) return failed();
    switch (code) {
    case FF_GET_PARAMETER: return floatAnswer(plugin->GetFloatParameter(index));
    case FF_GET_PARAMETER_DISPLAY: return pointerTo(plugin->GetParameterDisplay(index));
    default: return failed();
    }
}

FFMixed dispatch(uint32_t code, FFMixed input, FFInstanceID id) {
    switch (code) {
    case FF_GET_INFO:
        return registeredInfo() ? pointerTo(registeredInfo()->GetPluginInfo()) : failed();
    case FF_GET_EXTENDED_INFO:
        return registeredInfo() ? pointerTo(registeredInfo()->GetPluginExtendedInfo()) : failed();
    // Creates the describer eagerly; this fails when there is no registered info or creation
    // returns null.
    case FF_INITIALISE_V2: return answer(describer() ? FF_SUCCESS : FF_FAIL);
    case FF_DEINITIALISE:
        // Later queries rebuild the describer lazily through describer().
        forgetDescriber();
        return answer(registeredInfo() ? FF_SUCCESS : FF_FAIL);
    case FF_GET_PLUGIN_CAPS: return capability(input.UIntValue);
    case FF_GET_PLUGIN_SHORT_NAME: return pointerTo(nullptr);
    case FF_GET_THUMBNAIL: return thumbnail(inputPointer<GetThumbnailStruct>(input));
    case FF_INSTANTIATE_GL: return instantiateGL(inputPointer<const FFGLViewportStruct>(input));

    case FF_GET_NUM_PARAMETERS:
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_RANGE:
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_PARAM_GROUP: return describeParameter(code, input, describer());
    case FF_GET_FILE_PARAMETER_EXTENSION: return pointerTo(nullptr);  // no file parameters

    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    // These four codes may name an instance, so they answer for that instance's parameters when an
    // id is given.
    case FF_GET_PRAMETER_VISIBILITY: return describeParameter(code, input, describerFor(id));

    case FF_GET_PARAMETER_DISPLAY:
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER:
    case FF_GET_INPUT_STATUS:
    case FF_PROCESS_OPENGL:
    case FF_DEINSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_RESIZE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
    case FF_GET_PARAMETER_EVENTS:
    case FF_GET_PARAM_DISPLAY_NAME: return instanceCall(code, input, id);

    default: return failed();  // legacy codes 1, 3, 11, 12, 14, unused and later codes
    }
}

}  // namespace

FFMixed Dispatch(uint32_t functionCode, FFMixed inputValue, FFInstanceID instanceID) noexcept {
    // No exception may cross into the host: any throw from a handler becomes FF_FAIL.
    try {
        return dispatch(functionCode, inputValue, instanceID);
    } catch (...) {
        // FF_FAIL widened to a pointer is also what a failed FF_INSTANTIATE_GL answers.
        return failed();
    }
}

void StoreLogCallback(PFNLog callback) noexcept {
    // Where this callback goes is decided in SetHostLog; here it is only handed on.
    ffglex::SetHostLog(callback);
}

}  // namespace ffgl
