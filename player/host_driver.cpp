/*
 * Drives a plug-in through its single plugMain entry point. Each method packs its arguments into
 * an FFMixed or a query struct, calls plugMain through call, and reads the answer back as an
 * integer, a float or a pointer. Queries turn FF_FAIL, a null pointer or FF_FAIL widened to a
 * pointer into std::nullopt. describe strings the global and per-instance queries together into a
 * PluginDescription. It fails only when the information record, the parameter count or a
 * parameter's name or type is missing, and fills every other gap with a default.
 */
#include "player/host_driver.h"

#include "player/module.h"

#include <cstring>

namespace fx::player {
namespace {

// Plug-in strings are NUL-terminated; a null pointer or FF_FAIL widened to a pointer means none.
std::optional<std::string> stringFrom(FFMixed result) {
    // Copies up to the terminator, so the plug-in's string only has to live until this returns.
    if (!result.PointerValue || reinterpret_cast<uintptr_t>(result.PointerValue) == FF_FAIL_POINTER) return std::nullopt;
    return std::string(static_cast<const char*>(result.PointerValue));
}

// Stops at the first NUL or at capacity, so a field filled to its full width with no terminator,
// such as an ID that fills its field, is read in full.
std::string fixedString(const char* chars, size_t capacity) { return std::string(chars, strnlen(chars, capacity)); }

}  // namespace

const ParameterDescription* PluginDescription::findParameter(const std::string& parameterName) const {
    // A linear search for the first exact match; the pointer points into parameters and stays
    // valid only while that vector is unchanged.
    for (const ParameterDescription& parameter : parameters)
        if (parameter.name == parameterName) return &parameter;
    return nullptr;
}

// plugMain_ is read once from the module, and every call goes through it.
FFGLHost::FFGLHost(const PluginModule& module) : plugMain_(module.plugMain()) {}

FFMixed FFGLHost::call(uint32_t code, FFMixed input, FFInstanceID instance) const {
    // The result is not checked here; each wrapper interprets it.
    return plugMain_(code, input, instance);
}

uint32_t FFGLHost::callForUInt(uint32_t code, FFMixed input, FFInstanceID instance) const {
    // Reads the union's integer member, which is how status codes and counts come back.
    return call(code, input, instance).UIntValue;
}

bool FFGLHost::succeeded(uint32_t code, FFMixed input, FFInstanceID instance) const {
    return callForUInt(code, input, instance) == FF_SUCCESS;
}

const PluginInfoStruct* FFGLHost::info() const {
    // The record belongs to the plug-in; the pointer is null when it gives none.
    return static_cast<const PluginInfoStruct*>(call(FF_GET_INFO, ffMixedFromUInt(0)).PointerValue);
}

const PluginExtendedInfoStruct* FFGLHost::extendedInfo() const {
    return static_cast<const PluginExtendedInfoStruct*>(call(FF_GET_EXTENDED_INFO, ffMixedFromUInt(0)).PointerValue);
}

bool FFGLHost::initialise() const { return succeeded(FF_INITIALISE_V2, ffMixedFromUInt(0)); }

bool FFGLHost::deinitialise() const { return succeeded(FF_DEINITIALISE, ffMixedFromUInt(0)); }

uint32_t FFGLHost::capability(uint32_t capabilityIndex) const {
    // Returns the raw answer: describe compares the flag capabilities with FF_SUPPORTED and uses
    // the input-frame counts as they are.
    return callForUInt(FF_GET_PLUGIN_CAPS, ffMixedFromUInt(capabilityIndex));
}

std::optional<uint32_t> FFGLHost::parameterCount() const {
    const uint32_t count = callForUInt(FF_GET_NUM_PARAMETERS, ffMixedFromUInt(0));
    // Zero parameters is a valid answer; only FF_FAIL means no count.
    if (count == FF_FAIL) return std::nullopt;
    return count;
}

std::optional<std::string> FFGLHost::parameterName(uint32_t index) const {
    return stringFrom(call(FF_GET_PARAMETER_NAME, ffMixedFromUInt(index)));
}

std::optional<uint32_t> FFGLHost::parameterType(uint32_t index) const {
    const uint32_t type = callForUInt(FF_GET_PARAMETER_TYPE, ffMixedFromUInt(index));
    if (type == FF_FAIL) return std::nullopt;
    return type;
}

std::optional<float> FFGLHost::parameterDefault(uint32_t index) const {
    const FFMixed result = call(FF_GET_PARAMETER_DEFAULT, ffMixedFromUInt(index));
    // The answer is judged by its integer bits, so a default whose bits equal FF_FAIL reads as no
    // default.
    if (result.UIntValue == FF_FAIL) return std::nullopt;
    return ffMixedToFloat(result);
}

std::optional<std::string> FFGLHost::parameterDefaultText(uint32_t index) const {
    // Same call as parameterDefault, read as a string pointer; describe uses it for text and file
    // parameters.
    return stringFrom(call(FF_GET_PARAMETER_DEFAULT, ffMixedFromUInt(index)));
}

std::optional<RangeStruct> FFGLHost::parameterRange(uint32_t index) const {
    // The plug-in writes the range into query, which is read back only on FF_SUCCESS.
    GetRangeStruct query = {index, {0.0f, 0.0f}};
    if (!succeeded(FF_GET_RANGE, ffMixedFromPointer(&query))) return std::nullopt;
    return query.range;
}

std::optional<std::string> FFGLHost::parameterDisplayName(uint32_t index, FFInstanceID instance) const {
    // The plug-in writes at most maxToWrite characters and no terminator.
    char buffer[256] = {};
    // The buffer is zeroed and the plug-in may write 255 of its 256 bytes, so the last byte stays
    // a terminator for std::string(buffer).
    GetStringStruct query = {index, {buffer, static_cast<uint32_t>(sizeof buffer - 1)}};
    if (!succeeded(FF_GET_PARAM_DISPLAY_NAME, ffMixedFromPointer(&query), instance)) return std::nullopt;
    return std::string(buffer);
}

std::optional<uint32_t> FFGLHost::elementCount(uint32_t index, FFInstanceID instance) const {
    const uint32_t count = callForUInt(FF_GET_NUM_PARAMETER_ELEMENTS, ffMixedFromUInt(index), instance);
    if (count == FF_FAIL) return std::nullopt;
    return count;
}

std::optional<std::string> FFGLHost::elementName(uint32_t index, uint32_t element, FFInstanceID instance) const {
    GetParameterElementNameStruct query = {index, element};
    return stringFrom(call(FF_GET_PARAMETER_ELEMENT_NAME, ffMixedFromPointer(&query), instance));
}

std::optional<float> FFGLHost::elementValue(uint32_t index, uint32_t element, FFInstanceID instance) const {
    GetParameterElementValueStruct query = {index, element};
    const FFMixed result = call(FF_GET_PARAMETER_ELEMENT_VALUE, ffMixedFromPointer(&query), instance);
    if (result.UIntValue == FF_FAIL) return std::nullopt;
    return ffMixedToFloat(result);
}

std::optional<bool> FFGLHost::parameterVisible(uint32_t index, FFInstanceID instance) const {
    const uint32_t visible = callForUInt(FF_GET_PRAMETER_VISIBILITY, ffMixedFromUInt(index), instance);
    if (visible == FF_FAIL) return std::nullopt;
    // Any answer other than FF_FAIL counts, and a nonzero answer means visible.
    return visible != 0;
}

std::optional<PluginDescription> FFGLHost::describe(FFInstanceID instance, std::string& error) const {
    const PluginInfoStruct* identity = info();
    if (!identity) {
        error = "the plug-in returned no information record";
        return std::nullopt;
    }
    PluginDescription plugin;
    plugin.id = fixedString(identity->PluginUniqueID, sizeof identity->PluginUniqueID);
    plugin.name = fixedString(identity->PluginName, sizeof identity->PluginName);
    plugin.type = identity->PluginType;
    plugin.apiMajor = identity->APIMajorVersion;
    plugin.apiMinor = identity->APIMinorVersion;
    // Extended info is optional; without it the plug-in version fields stay 0 and the texts stay
    // empty.
    if (const PluginExtendedInfoStruct* extended = extendedInfo()) {
        plugin.pluginMajor = extended->PluginMajorVersion;
        plugin.pluginMinor = extended->PluginMinorVersion;
        plugin.description = extended->Description ? extended->Description : "";
        plugin.about = extended->About ? extended->About : "";
    }
    plugin.supportsSetTime = capability(FF_CAP_SET_TIME) == FF_SUPPORTED;
    plugin.minInputs = capability(FF_CAP_MINIMUM_INPUT_FRAMES);
    plugin.maxInputs = capability(FF_CAP_MAXIMUM_INPUT_FRAMES);
    plugin.topLeftOrientation = capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION) == FF_SUPPORTED;

    const std::optional<uint32_t> count = parameterCount();
    if (!count) {
        error = "the plug-in did not report its parameter count";
        return std::nullopt;
    }
    for (uint32_t index = 0; index < *count; ++index) {
        ParameterDescription parameter;
        parameter.index = index;
        const std::optional<std::string> name = parameterName(index);
        const std::optional<uint32_t> type = parameterType(index);
        if (!name || !type) {
            // Names the missing field; when both are missing the message says name, as in
            // "parameter 3 has no name".
            error = "parameter " + std::to_string(index) + " has no " + (name ? "type" : "name");
            return std::nullopt;
        }
        parameter.name = *name;
        parameter.type = *type;
        // Everything from here on is optional: a missing display name becomes empty, a missing
        // range 0 to 1, a missing default 0 or empty text, and a missing visibility true.
        parameter.displayName = parameterDisplayName(index, instance).value_or("");
        parameter.range = parameterRange(index).value_or(RangeStruct{0.0f, 1.0f});
        // Text and file parameters get a text default; every other type gets a float default.
        if (parameter.isText())
            parameter.defaultText = parameterDefaultText(index).value_or("");
        else
            parameter.defaultValue = parameterDefault(index).value_or(0.0f);
        parameter.visible = parameterVisible(index, instance).value_or(true);
        if (parameter.isOption()) {
            // With no element count, no options are listed.
            const uint32_t elements = elementCount(index, instance).value_or(0);
            for (uint32_t element = 0; element < elements; ++element) {
                parameter.optionLabels.push_back(elementName(index, element, instance).value_or(""));
                // An option value the plug-in won't give falls back to the element's index:
                // element 2 gives 2.0.
                parameter.optionValues.push_back(elementValue(index, element, instance).value_or(float(element)));
            }
        }
        plugin.parameters.push_back(std::move(parameter));
    }
    return plugin;
}

FFInstanceID FFGLHost::instantiate(const FFGLViewportStruct& viewport) const {
    // viewport is passed by address and only needs to live for the length of the call.
    void* instance = call(FF_INSTANTIATE_GL, ffMixedFromPointer(&viewport)).PointerValue;
    // Both null and FF_FAIL widened to a pointer become nullptr, so callers test one value.
    if (!instance || reinterpret_cast<uintptr_t>(instance) == FF_FAIL_POINTER) return nullptr;
    return instance;
}

bool FFGLHost::deinstantiate(FFInstanceID instance) const {
    return succeeded(FF_DEINSTANTIATE_GL, ffMixedFromUInt(0), instance);
}

bool FFGLHost::setTime(FFInstanceID instance, double seconds) const {
    // seconds is passed by address; the local variable lives for the whole call.
    return succeeded(FF_SET_TIME, ffMixedFromPointer(&seconds), instance);
}

bool FFGLHost::setBeatInfo(FFInstanceID instance, float bpm, float barPhase) const {
    SetBeatinfoStruct beat = {bpm, barPhase};
    return succeeded(FF_SET_BEATINFO, ffMixedFromPointer(&beat), instance);
}

bool FFGLHost::setParameter(FFInstanceID instance, uint32_t index, float value) const {
    // The value travels as the float member of an FFMixed inside the struct.
    SetParameterStruct change = {index, ffMixedFromFloat(value)};
    return succeeded(FF_SET_PARAMETER, ffMixedFromPointer(&change), instance);
}

std::optional<float> FFGLHost::parameter(FFInstanceID instance, uint32_t index) const {
    const FFMixed result = call(FF_GET_PARAMETER, ffMixedFromUInt(index), instance);
    if (result.UIntValue == FF_FAIL) return std::nullopt;
    return ffMixedToFloat(result);
}

bool FFGLHost::resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const {
    return succeeded(FF_RESIZE, ffMixedFromPointer(&viewport), instance);
}

bool FFGLHost::process(FFInstanceID instance, const std::vector<FFGLTextureStruct>& inputs, uint32_t hostFramebuffer) const {
    std::vector<FFGLTextureStruct> textures = inputs;
    std::vector<FFGLTextureStruct*> pointers;
    for (FFGLTextureStruct& texture : textures) pointers.push_back(&texture);
    // inputs is copied so the plug-in gets non-const pointers; both vectors live until plugMain
    // returns, and zero inputs pass a null array with a count of 0.
    ProcessOpenGLStruct frame = {static_cast<uint32_t>(pointers.size()), pointers.empty() ? nullptr : pointers.data(),
                                 hostFramebuffer};
    return succeeded(FF_PROCESS_OPENGL, ffMixedFromPointer(&frame), instance);
}

}  // namespace fx::player
