/*
 * Forwards the two exported C entry points to the kit: plugMain to its dispatcher, the log
 * callback to storage.
 */
#include "module/exports.h"

#include "ffgl/plugin/dispatch.h"

extern "C" {

FX_EXPORT FFMixed FF_API_CALL plugMain(uint32_t functionCode, FFMixed inputValue, FFInstanceID instanceID) {
    return ffgl::Dispatch(functionCode, inputValue, instanceID);
}

FX_EXPORT void FF_API_CALL SetLogCallback(PFNLog callback) {
    ffgl::StoreLogCallback(callback);
}

}  // extern "C"
