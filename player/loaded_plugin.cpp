#include "player/loaded_plugin.h"

namespace fx::player {

bool LoadedPlugin::open(const std::string& path, std::string& error) {
    module_ = PluginModule::load(path, error);
    if (!module_) return false;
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

}  // namespace fx::player
