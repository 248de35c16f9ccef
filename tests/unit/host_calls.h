// Calls into the plug-in exactly as a host makes them: through plugMain.
#pragma once

#include <string>

#include "ffgl/abi.h"
#include "ffgl/plugin/instances.h"
#include "module/exports.h"

namespace test {

inline FFMixed call(uint32_t code, FFMixed input = ffMixedFromUInt(0), FFInstanceID instance = nullptr) {
    return plugMain(code, input, instance);
}
inline FFMixed callWith(uint32_t code, const void* input, FFInstanceID instance = nullptr) {
    return plugMain(code, ffMixedFromPointer(input), instance);
}
inline FFMixed callIndex(uint32_t code, uint32_t index, FFInstanceID instance = nullptr) {
    return plugMain(code, ffMixedFromUInt(index), instance);
}

// FF_FAIL with the upper half of the 64-bit answer zeroed, as hosts read it.
inline bool isFail(FFMixed m) {
    return reinterpret_cast<uintptr_t>(m.PointerValue) == FF_FAIL_POINTER;
}
inline bool isSuccess(FFMixed m) {
    return m.PointerValue == nullptr;
}

// A live instance without GL: made as FF_INSTANTIATE_GL makes it, minus the GL initialisation.
class HostInstance {
public:
    HostInstance() : id(ffgl::AddInstance(ffgl::CreateInstanceWithDefaults())) {}
    ~HostInstance() { plugMain(FF_DEINSTANTIATE_GL, ffMixedFromUInt(0), id); }
    HostInstance(const HostInstance&) = delete;
    HostInstance& operator=(const HostInstance&) = delete;
    FFInstanceID get() const { return id; }

private:
    FFInstanceID id;
};

inline float getParameter(FFInstanceID instance, uint32_t index) {
    return ffMixedToFloat(callIndex(FF_GET_PARAMETER, index, instance));
}

inline FFResult setParameter(FFInstanceID instance, uint32_t index, float value) {
    SetParameterStruct request{index, ffMixedFromFloat(value)};
    return callWith(FF_SET_PARAMETER, &request, instance).UIntValue;
}

inline std::string displayName(FFInstanceID instance, uint32_t index) {
    char buffer[64] = {};
    GetStringStruct request{index, {buffer, sizeof buffer - 1}};
    if (!isSuccess(callWith(FF_GET_PARAM_DISPLAY_NAME, &request, instance))) return "<failed>";
    return buffer;
}

}  // namespace test
