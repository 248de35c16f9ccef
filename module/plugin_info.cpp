// The plug-in's identity, registered with the kit when the library is loaded.
#include "effects/rozu_kestrovane.h"
#include "ffgl/ex/no_destructor.h"
#include "ffgl/plugin/plugin_info.h"

namespace {

// Never destroyed: a host may still de-initialise from its exit handlers.
ffglex::NoDestructor<CFFGLPluginInfo> pluginInfo(CreatePluginInstance<ROZU_Kestrovane>,
                                                 "KV71",             // unique code
                                                 "Zade Kestrovane",  // name
                                                 2, 1,               // FFGL API 2.1
                                                 1, 0,               // plug-in version 1.0
                                                 FF_EFFECT,
                                                 "",   // description
                                                 "");  // about

}  // namespace
