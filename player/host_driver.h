// The host side of plugMain: every call a host makes, written against ffgl/abi.h only.
#pragma once

#include "ffgl/abi.h"

#include <optional>
#include <string>
#include <vector>

namespace fx::player {

class PluginModule;

struct ParameterDescription {
    uint32_t index = 0;
    std::string name;
    std::string displayName;  // empty when the plug-in gives none
    uint32_t type = FF_TYPE_STANDARD;
    RangeStruct range = {0.0f, 1.0f};
    float defaultValue = 0.0f;
    std::string defaultText;  // text and file parameters
    bool visible = true;
    std::vector<std::string> optionLabels;  // option parameters
    std::vector<float> optionValues;

    bool isOption() const { return type == FF_TYPE_OPTION; }
    bool isText() const { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }
};

struct PluginDescription {
    std::string id;  // 4 characters
    std::string name;
    uint32_t type = FF_EFFECT;
    uint32_t apiMajor = 0, apiMinor = 0;
    uint32_t pluginMajor = 0, pluginMinor = 0;
    std::string description;
    std::string about;
    bool supportsSetTime = false;
    uint32_t minInputs = 0, maxInputs = 0;
    bool topLeftOrientation = false;
    std::vector<ParameterDescription> parameters;

    const ParameterDescription* findParameter(const std::string& parameterName) const;
};

// Speaks plugMain for one loaded module. Calls that take an instance need its GL context current.
class FFGLHost {
public:
    explicit FFGLHost(const PluginModule& module);

    FFMixed call(uint32_t code, FFMixed input, FFInstanceID instance = nullptr) const;

    // Global queries.
    const PluginInfoStruct* info() const;
    const PluginExtendedInfoStruct* extendedInfo() const;
    bool initialise() const;
    bool deinitialise() const;
    uint32_t capability(uint32_t capabilityIndex) const;
    std::optional<uint32_t> parameterCount() const;
    std::optional<std::string> parameterName(uint32_t index) const;
    std::optional<uint32_t> parameterType(uint32_t index) const;
    std::optional<float> parameterDefault(uint32_t index) const;
    std::optional<std::string> parameterDefaultText(uint32_t index) const;
    std::optional<RangeStruct> parameterRange(uint32_t index) const;
    // Instance-optional queries: a null instance asks for the defaults.
    std::optional<std::string> parameterDisplayName(uint32_t index, FFInstanceID instance) const;
    std::optional<uint32_t> elementCount(uint32_t index, FFInstanceID instance = nullptr) const;
    std::optional<std::string> elementName(uint32_t index, uint32_t element, FFInstanceID instance = nullptr) const;
    std::optional<float> elementValue(uint32_t index, uint32_t element, FFInstanceID instance = nullptr) const;
    std::optional<bool> parameterVisible(uint32_t index, FFInstanceID instance = nullptr) const;

    // Everything a host asks before showing the plug-in. Display names need an instance on
    // plug-ins that answer them per instance; without one they stay empty there.
    std::optional<PluginDescription> describe(FFInstanceID instance, std::string& error) const;

    // Instance calls. instantiate returns nullptr on failure.
    FFInstanceID instantiate(const FFGLViewportStruct& viewport) const;
    bool deinstantiate(FFInstanceID instance) const;
    bool setTime(FFInstanceID instance, double seconds) const;
    bool setBeatInfo(FFInstanceID instance, float bpm, float barPhase) const;
    bool setParameter(FFInstanceID instance, uint32_t index, float value) const;
    std::optional<float> parameter(FFInstanceID instance, uint32_t index) const;
    bool resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const;
    bool process(FFInstanceID instance, const std::vector<FFGLTextureStruct>& inputs, uint32_t hostFramebuffer) const;

private:
    uint32_t callForUInt(uint32_t code, FFMixed input, FFInstanceID instance = nullptr) const;
    bool succeeded(uint32_t code, FFMixed input, FFInstanceID instance = nullptr) const;

    FF_Main_FuncPtr plugMain_;
};

}  // namespace fx::player
