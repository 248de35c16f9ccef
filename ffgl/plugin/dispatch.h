// The plugMain dispatch: every function code a host may send, answered without letting a
// C++ exception or a bad host input through.
#pragma once

#include "ffgl/abi.h"

namespace ffgl {

FFMixed Dispatch(uint32_t functionCode, FFMixed inputValue, FFInstanceID instanceID) noexcept;

// Keeps the host's log function; nothing logs through it.
void StoreLogCallback(PFNLog callback) noexcept;

}  // namespace ffgl
