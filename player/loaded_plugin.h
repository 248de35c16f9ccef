// A module as a host holds it from opening to closing: loaded and initialised, then
// de-initialised and unloaded when destroyed.
#pragma once

#include <memory>
#include <string>

#include "player/host_driver.h"
#include "player/module.h"

namespace fx::player {

class LoadedPlugin {
public:
    LoadedPlugin() = default;
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // False with the reason when the module does not load or refuses to initialise.
    bool open(const std::string& path, std::string& error);
    const FFGLHost& host() const { return *host_; }

private:
    std::unique_ptr<PluginModule> module_;
    std::unique_ptr<FFGLHost> host_;
    bool initialised_ = false;
};

// Plain effects only: sources and mixers take a different number of inputs, and FFGL 1 speaks
// another protocol. False with a message naming `path` otherwise.
bool isFFGL2Effect(const PluginDescription& plugin, const std::string& path, std::string& error);

}  // namespace fx::player
