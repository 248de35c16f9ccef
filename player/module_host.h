// A host's whole set-up for one module: a headless context, the module loaded and initialised on
// it, and what a host sees of it.
#pragma once

#include <memory>
#include <string>

#include "player/gl_context.h"
#include "player/host_driver.h"
#include "player/loaded_plugin.h"

namespace fx::player {

class ModuleHost {
public:
    // Makes a context (left current), loads and initialises the module and reads its description.
    // nullptr with the reason on any failure.
    static std::unique_ptr<ModuleHost> load(const std::string& modulePath, std::string& error);
    // Deinitialises the module on its own context and unloads it, as a host does when it closes.
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    // For programs that make and drop contexts of their own between calls.
    bool makeCurrent() const { return context_->makeCurrent(); }
    const FFGLHost& ffgl() const { return plugin_.host(); }
    const PluginDescription& description() const { return description_; }

private:
    ModuleHost() = default;
    std::unique_ptr<HeadlessGLContext> context_;
    LoadedPlugin plugin_;  // after the context: it goes first
    PluginDescription description_;
};

}  // namespace fx::player
