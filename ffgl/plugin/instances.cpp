/*
 * Keeps every live instance in one mutex-guarded map keyed by the instance's own address, so an id
 * from the host is turned back into an object or refused. CreateInstanceWithDefaults builds an
 * instance without adding it; AddInstance then takes ownership, FindInstance looks it up, and
 * RemoveInstance hands ownership back.
 */
#include "ffgl/plugin/instances.h"

#include <mutex>
#include <map>
#include <utility>

#include "ffgl/ex/no_destructor.h"
#include "ffgl/plugin/plugin_info.h"

namespace ffgl {
namespace {

// Hosts may instantiate and release on several threads, and from their exit handlers. A map: empty,
// it holds nothing on the heap when the module is unloaded.
struct InstanceTable {
    std::mutex mutex;
    std::map<FFInstanceID, std::unique_ptr<CFFGLPlugin>> instances;
};

// Built on the first call; every function below reaches the map through it and takes its mutex.
InstanceTable& table() {
    static ffglex::NoDestructor<InstanceTable> live;
    return live.get();
}

}  // namespace

std::unique_ptr<CFFGLPlugin> CreateInstanceWithDefaults() {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    if (!info) return nullptr;
    std::unique_ptr<CFFGLPlugin> instance = info->CreateInstance();
    if (!instance) return nullptr;
    // Defaults go through SetFloatParameter, so a subclass's own rule applies to each one; i is
    // below GetNumParams, so GetParamInfo is not null here.
    for (unsigned i = 0; i < instance->GetNumParams(); ++i)
        instance->SetFloatParameter(i, instance->GetParamInfo(i)->defaultValue);
    return instance;
}

FFInstanceID AddInstance(std::unique_ptr<CFFGLPlugin> instance) {
    if (!instance) return nullptr;
    FFInstanceID id = instance.get();
    std::lock_guard<std::mutex> lock(table().mutex);
    table().instances.emplace(id, std::move(instance));
    return id;
}

CFFGLPlugin* FindInstance(FFInstanceID id) {
    std::lock_guard<std::mutex> lock(table().mutex);
    auto found = table().instances.find(id);
    return found == table().instances.end() ? nullptr : found->second.get();
}

std::unique_ptr<CFFGLPlugin> RemoveInstance(FFInstanceID id) {
    std::lock_guard<std::mutex> lock(table().mutex);
    auto found = table().instances.find(id);
    if (found == table().instances.end()) return nullptr;
    // Ownership leaves the map before the erase, so the caller decides when the instance is
    // destroyed, after this lock is released.
    std::unique_ptr<CFFGLPlugin> instance = std::move(found->second);
    table().instances.erase(found);
    return instance;
}

}  // namespace ffgl
