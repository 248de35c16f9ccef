// A host that releases its plug-in instances from its own exit handler, after main has returned
// and the module's static objects are destroyed: every release must still succeed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/gl_context.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/module.h"

namespace {

using namespace fx::player;

// Never destroyed: the exit handler uses them after main.
HeadlessGLContext* context = nullptr;
PluginModule* plugin = nullptr;
FFGLHost* host = nullptr;
std::vector<FFInstanceID> instances;

void releaseAtExit() {
    if (!context->makeCurrent()) std::_Exit(2);
    for (FFInstanceID id : instances) {
        if (!host->deinstantiate(id)) {
            std::fprintf(stderr, "an instance could not be released after main returned\n");
            std::_Exit(1);
        }
    }
    if (!host->deinitialise()) std::_Exit(1);
    std::printf("released %zu instances after main returned\n", instances.size());
}

}  // namespace

int main() {
    std::string error;
    // The driver is loaded with the first context, before the handler is registered, so its own
    // clean-up runs after the handler; the module is loaded after, so its statics are gone first.
    context = HeadlessGLContext::create(error).release();
    if (!context) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::atexit(releaseAtExit);
    plugin = PluginModule::load(FX_MODULE_PATH, error).release();
    if (!plugin) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    host = new FFGLHost(*plugin);
    if (!host->initialise()) return 2;
    const std::unique_ptr<HostFramebuffer> framebuffer = HostFramebuffer::create(32, 24, error);
    Image picture(32, 24);
    for (uint8_t& byte : picture.rgba) byte = 200;
    const std::unique_ptr<HostTexture> input = HostTexture::upload(picture);
    framebuffer->bind();
    for (float renderScale : {0.0f, 3.0f}) {  // "Auto", and "50%" through the shared target pool
        const FFInstanceID id = host->instantiate(framebuffer->viewport());
        if (!id) return 2;
        instances.push_back(id);
        host->setParameter(id, 20, renderScale);
        if (!host->process(id, {input->description()}, framebuffer->id())) return 2;
    }
    return 0;
}
