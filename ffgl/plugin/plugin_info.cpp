/*
 * Fills the plug-in's info and extended-info structures from the constructor's arguments and
 * records the object as the registered plug-in. The extended info points into the object's own
 * description and about strings, so those pointers hold only while the object stays where it was
 * built.
 */
#include "ffgl/plugin/plugin_info.h"

#include <algorithm>
#include <cstring>

#include "ffgl/ex/host_log.h"

namespace {
// Constant-initialised, so it is valid whatever order static objects are built in.
const CFFGLPluginInfo* registeredInfo = nullptr;

// Copies up to `size` characters and zero-fills the rest; the field has no terminator.
void copyFixedField(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    // With size 16 and a 20-character text, only the first 16 characters are copied and no NUL
    // follows; a null text leaves the field all zeros.
    if (text) std::memcpy(field, text, std::min(size, std::strlen(text)));
}
}  // namespace

CFFGLPluginInfo::CFFGLPluginInfo(PluginFactory factory, const char* uniqueId, const char* name,
                                 uint32_t apiMajor, uint32_t apiMinor, uint32_t pluginMajor,
                                 uint32_t pluginMinor, uint32_t pluginType, const char* description,
                                 const char* about)
    : factory(factory), description(description ? description : ""), about(about ? about : "") {
    info.APIMajorVersion = apiMajor;
    info.APIMinorVersion = apiMinor;
    copyFixedField(info.PluginUniqueID, sizeof info.PluginUniqueID, uniqueId);
    copyFixedField(info.PluginName, sizeof info.PluginName, name);
    info.PluginType = pluginType;

    extendedInfo.PluginMajorVersion = pluginMajor;
    extendedInfo.PluginMinorVersion = pluginMinor;
    extendedInfo.Description = this->description.c_str();
    extendedInfo.About = this->about.c_str();
    extendedInfo.FreeFrameExtendedDataSize = 0;
    extendedInfo.FreeFrameExtendedDataBlock = nullptr;

    // The most recently constructed object is the registered one; the destructor clears it only
    // while it is still this object.
    registeredInfo = this;
    ffglex::SetLogName(name ? name : "");
}

CFFGLPluginInfo::~CFFGLPluginInfo() {
    if (registeredInfo == this) registeredInfo = nullptr;
}

const CFFGLPluginInfo* CFFGLPluginInfo::Registered() {
    return registeredInfo;
}
