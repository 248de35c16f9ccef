#include "ffgl/plugin/instances.h"

#include <unordered_map>
#include <utility>

#include "ffgl/plugin/plugin_info.h"

namespace ffgl {
namespace {

std::unordered_map<FFInstanceID, std::unique_ptr<CFFGLPlugin>>& liveInstances() {
    static std::unordered_map<FFInstanceID, std::unique_ptr<CFFGLPlugin>> instances;
    return instances;
}

}  // namespace

std::unique_ptr<CFFGLPlugin> CreateInstanceWithDefaults() {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    if (!info) return nullptr;
    std::unique_ptr<CFFGLPlugin> instance = info->CreateInstance();
    if (!instance) return nullptr;
    for (unsigned i = 0; i < instance->GetNumParams(); ++i)
        instance->SetFloatParameter(i, instance->GetParamInfo(i)->defaultValue);
    return instance;
}

FFInstanceID AddInstance(std::unique_ptr<CFFGLPlugin> instance) {
    if (!instance) return nullptr;
    FFInstanceID id = instance.get();
    liveInstances().emplace(id, std::move(instance));
    return id;
}

CFFGLPlugin* FindInstance(FFInstanceID id) {
    auto found = liveInstances().find(id);
    return found == liveInstances().end() ? nullptr : found->second.get();
}

std::unique_ptr<CFFGLPlugin> RemoveInstance(FFInstanceID id) {
    auto found = liveInstances().find(id);
    if (found == liveInstances().end()) return nullptr;
    std::unique_ptr<CFFGLPlugin> instance = std::move(found->second);
    liveInstances().erase(found);
    return instance;
}

}  // namespace ffgl
