// What the host learns about a plug-in's parameters and inputs, without GL.
#pragma once

#include <string>
#include <vector>

#include "ffgl/abi.h"

struct ParamElement {
    std::string name;
    float value;
};

// One parameter as the host sees it.
struct ParamInfo {
    std::string name;         // also the GLSL uniform name
    FFUInt32 type = FF_TYPE_STANDARD;
    float defaultValue = 0.0f;  // own units for ranged parameters, the element index for options
    RangeStruct range{0.0f, 1.0f};
    std::vector<ParamElement> elements;  // option labels and their values
    std::string displayName;  // empty: the host shows the name
    FFUInt32 usage = FF_USAGE_STANDARD;
    bool visible = true;
    std::string group;  // empty: ungrouped
};

class CFFGLPluginManager {
public:
    virtual ~CFFGLPluginManager() = default;
    CFFGLPluginManager(const CFFGLPluginManager&) = delete;
    CFFGLPluginManager& operator=(const CFFGLPluginManager&) = delete;

    unsigned GetNumParams() const { return static_cast<unsigned>(params.size()); }
    // nullptr for an index outside the table.
    const ParamInfo* GetParamInfo(unsigned index) const;

    unsigned GetMinInputs() const { return minInputs; }
    unsigned GetMaxInputs() const { return maxInputs; }
    bool GetTimeSupported() const { return timeSupported; }

protected:
    CFFGLPluginManager() = default;

    void SetMinInputs(unsigned count) { minInputs = count; }
    void SetMaxInputs(unsigned count) { maxInputs = count; }

    // Parameters are numbered in the order they are added; returns the new index.
    unsigned AddParamInfo(ParamInfo info);
    // Changes only what the host shows; no event is raised.
    void SetParamDisplayName(unsigned index, std::string displayName);

private:
    std::vector<ParamInfo> params;
    unsigned minInputs = 0;
    unsigned maxInputs = 0;
    bool timeSupported = true;
};
