// The library's only two exports.
#pragma once

#include "ffgl/abi.h"

#if defined(_WIN32)
// Marks each symbol for export from the DLL.
#define FX_EXPORT __declspec(dllexport)
#else
#define FX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// C linkage keeps these names unmangled, so a host finds them by name.
FX_EXPORT FFMixed FF_API_CALL plugMain(uint32_t functionCode, FFMixed inputValue, FFInstanceID instanceID);
FX_EXPORT void FF_API_CALL SetLogCallback(PFNLog callback);
}
