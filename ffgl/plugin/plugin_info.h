// The plug-in's identity and its factory, registered once when the library is loaded.
#pragma once

#include <memory>
#include <string>

#include "ffgl/abi.h"
#include "ffgl/plugin/plugin.h"

using PluginFactory = std::unique_ptr<CFFGLPlugin> (*)();

template <class PluginType>
std::unique_ptr<CFFGLPlugin> CreatePluginInstance() {
    return std::make_unique<PluginType>();
}

// Define exactly one static object of this class. It registers its own address, so it is
// neither copied nor moved.
class CFFGLPluginInfo {
public:
    CFFGLPluginInfo(PluginFactory factory, const char* uniqueId, const char* name, uint32_t apiMajor,
                    uint32_t apiMinor, uint32_t pluginMajor, uint32_t pluginMinor, uint32_t pluginType,
                    const char* description, const char* about);
    ~CFFGLPluginInfo();
    CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
    CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

    const PluginInfoStruct* GetPluginInfo() const { return &info; }
    const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo; }
    std::unique_ptr<CFFGLPlugin> CreateInstance() const { return factory(); }

    // The registered object; nullptr before any is constructed.
    static const CFFGLPluginInfo* Registered();

private:
    PluginFactory factory;
    PluginInfoStruct info{};
    PluginExtendedInfoStruct extendedInfo{};
    std::string description;
    std::string about;
};
