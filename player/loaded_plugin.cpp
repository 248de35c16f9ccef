/*
 * Ties a loaded module to the FFGLHost that drives it, and deinitialises the plug-in only if its
 * initialise succeeded.
 */
#include "player/loaded_plugin.h"

namespace fx::player {

bool LoadedPlugin::open(const std::string& path, std::string& error) {
    module_ = PluginModule::load(path, error);
    if (!module_) return false;
    // The host holds the module by reference. module_ is declared before host_, so host_ is
    // destroyed first and never outlives the module.
    host_ = std::make_unique<FFGLHost>(*module_);
    if (!host_->initialise()) {
        error = "the plug-in refused to initialise";
        return false;
    }
    initialised_ = true;
    return true;
}

LoadedPlugin::~LoadedPlugin() {
    if (initialised_) host_->deinitialise();
}

bool isFFGL2Effect(const PluginDescription& plugin, const std::string& path, std::string& error) {
    // Any major version from 2 up is accepted; the message calls every type other than effect or
    // source a mixer.
    if (plugin.type == FF_EFFECT && plugin.apiMajor >= 2) return true;
    error = "'" + path + "' is not an FFGL 2 effect (it reports " +
            (plugin.type == FF_EFFECT ? "an effect" : plugin.type == FF_SOURCE ? "a source" : "a mixer") +
            " for FFGL " + std::to_string(plugin.apiMajor) + "." + std::to_string(plugin.apiMinor) + ")";
    return false;
}

}  // namespace fx::player
