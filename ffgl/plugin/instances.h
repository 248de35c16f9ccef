// The instances a host holds ids for. An id that is not in this set is refused by the dispatch.
#pragma once

#include <memory>

#include "ffgl/abi.h"
#include "ffgl/plugin/plugin.h"

namespace ffgl {

// Makes an instance with the registered factory and sets every parameter to its default
// through the parameter setter. No GL. nullptr when no plug-in is registered.
std::unique_ptr<CFFGLPlugin> CreateInstanceWithDefaults();

// Takes ownership; the instance's address is its id.
FFInstanceID AddInstance(std::unique_ptr<CFFGLPlugin> instance);
// nullptr for an id that is not live.
CFFGLPlugin* FindInstance(FFInstanceID id);
// Hands the instance back to the caller and forgets the id; nullptr for an id that is not live.
std::unique_ptr<CFFGLPlugin> RemoveInstance(FFInstanceID id);

}  // namespace ffgl
