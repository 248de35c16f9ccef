/*
 * Builds the context, then opens the plug-in, then reads its description, in that order, because
 * the plug-in initialises on the context made first.
 */
#include "player/module_host.h"

namespace fx::player {

std::unique_ptr<ModuleHost> ModuleHost::load(const std::string& modulePath, std::string& error) {
    std::unique_ptr<ModuleHost> host(new ModuleHost);
    host->context_ = HeadlessGLContext::create(error);
    if (!host->context_) return nullptr;
    if (!host->plugin_.open(modulePath, error)) return nullptr;
    std::optional<PluginDescription> description = host->ffgl().describe(nullptr, error);
    if (!description) return nullptr;
    host->description_ = std::move(*description);
    return host;
}

ModuleHost::~ModuleHost() {
    // Makes the context current so that the plug-in's deinitialise and the module unload, run
    // afterwards by the member destructors, happen on it.
    if (context_) makeCurrent();
}

}  // namespace fx::player
