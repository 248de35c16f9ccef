// A host that lets go of its GL context, releases one instance without it and exits with the
// others alive: the plug-in must make no GL call then. Its GL objects are dropped (their names
// went, or go, with the context), never deleted on whatever context happens to be current.
//
// The calls a clean-up makes are counted where they leave the plug-in: the GL 1.1 functions by
// defining them here (the executable exports them, so the module binds to these), the others by
// swapping GLEW's pointers, which the module shares with this process.
#include <dlfcn.h>

#include <EGL/egl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ffgl/ex/gl.h"
#include "player/gl_context.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/module.h"

namespace {

using namespace fx::player;

std::atomic<bool> counting{false};
std::atomic<int> glCalls{0};

// A host that simply exits never lets go of these: held here, where the leak check sees them.
HeadlessGLContext* context = nullptr;
PluginModule* plugin = nullptr;
FFGLHost* host = nullptr;

void count() {
    if (counting) ++glCalls;
}

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// GLEW's pointers, swapped for counting ones that pass the call on.
#define FX_COUNTED(pointer, Type, params, args)                    \
    Type real_##pointer = nullptr;                                 \
    auto counted_##pointer = [] params { count(); return real_##pointer args; };

FX_COUNTED(__glewDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC, (GLsizei n, const GLuint* names), (n, names))
FX_COUNTED(__glewDeleteBuffers, PFNGLDELETEBUFFERSPROC, (GLsizei n, const GLuint* names), (n, names))
FX_COUNTED(__glewDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC, (GLsizei n, const GLuint* names), (n, names))
FX_COUNTED(__glewDeleteQueries, PFNGLDELETEQUERIESPROC, (GLsizei n, const GLuint* names), (n, names))
FX_COUNTED(__glewDeleteProgram, PFNGLDELETEPROGRAMPROC, (GLuint name), (name))
FX_COUNTED(__glewDeleteShader, PFNGLDELETESHADERPROC, (GLuint name), (name))
FX_COUNTED(__glewDetachShader, PFNGLDETACHSHADERPROC, (GLuint program, GLuint shader), (program, shader))
FX_COUNTED(__glewIsProgram, PFNGLISPROGRAMPROC, (GLuint name), (name))
FX_COUNTED(__glewIsBuffer, PFNGLISBUFFERPROC, (GLuint name), (name))
FX_COUNTED(__glewBindBuffer, PFNGLBINDBUFFERPROC, (GLenum target, GLuint name), (target, name))
FX_COUNTED(__glewBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC, (GLenum target, GLuint name), (target, name))
FX_COUNTED(__glewBindVertexArray, PFNGLBINDVERTEXARRAYPROC, (GLuint name), (name))
FX_COUNTED(__glewUseProgram, PFNGLUSEPROGRAMPROC, (GLuint name), (name))
#undef FX_COUNTED

void countGlewCalls() {
#define FX_SWAP(pointer)               \
    real_##pointer = pointer;          \
    pointer = counted_##pointer;
    FX_SWAP(__glewDeleteFramebuffers)
    FX_SWAP(__glewDeleteBuffers)
    FX_SWAP(__glewDeleteVertexArrays)
    FX_SWAP(__glewDeleteQueries)
    FX_SWAP(__glewDeleteProgram)
    FX_SWAP(__glewDeleteShader)
    FX_SWAP(__glewDetachShader)
    FX_SWAP(__glewIsProgram)
    FX_SWAP(__glewIsBuffer)
    FX_SWAP(__glewBindBuffer)
    FX_SWAP(__glewBindFramebuffer)
    FX_SWAP(__glewBindVertexArray)
    FX_SWAP(__glewUseProgram)
#undef FX_SWAP
}

// Never destroyed: the exit handler runs after main.
std::vector<FFInstanceID> live;

void checkAtExit() {
    if (glCalls != 0) {
        std::fprintf(stderr, "%d GL calls without a current context\n", glCalls.load());
        std::_Exit(1);
    }
    std::printf("no GL call without a context: one instance released, %zu left at exit\n", live.size());
}

int fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
}

}  // namespace

// GL 1.1, exported from the GL library itself.
extern "C" {
void glDeleteTextures(GLsizei n, const GLuint* names) {
    count();
    static const auto real = next<void (*)(GLsizei, const GLuint*)>("glDeleteTextures");
    real(n, names);
}
void glBindTexture(GLenum target, GLuint name) {
    count();
    static const auto real = next<void (*)(GLenum, GLuint)>("glBindTexture");
    real(target, name);
}
void glGetIntegerv(GLenum name, GLint* values) {
    count();
    static const auto real = next<void (*)(GLenum, GLint*)>("glGetIntegerv");
    real(name, values);
}
GLenum glGetError() {
    count();
    static const auto real = next<GLenum (*)()>("glGetError");
    return real();
}
}

int main() {
    std::string error;
    // Loaded before the handler is registered, so the driver's own clean-up runs after it; the
    // module after, so its statics are gone by then.
    context = HeadlessGLContext::create(error).release();
    if (!context) return fail(error);
    std::atexit(checkAtExit);
    plugin = PluginModule::load(FX_MODULE_PATH, error).release();
    if (!plugin) return fail(error);
    host = new FFGLHost(*plugin);
    if (!host->initialise()) return fail("no initialisation");
    const std::optional<PluginDescription> description = host->describe(nullptr, error);
    if (!description) return fail(error);
    const auto index = [&](const char* name) {
        for (std::size_t i = 0; i < description->parameters.size(); ++i)
            if (description->parameters[i].name == name) return static_cast<uint32_t>(i);
        return ~0u;
    };
    {
        const std::unique_ptr<HostFramebuffer> framebuffer = HostFramebuffer::create(64, 48, error);
        if (!framebuffer) return fail(error);
        Image picture(64, 48);
        for (uint8_t& byte : picture.rgba) byte = 200;
        const std::unique_ptr<HostTexture> input = HostTexture::upload(picture);
        framebuffer->bind();
        // Every kind of GL object: programs, field targets, the pooled target of "50%", debris.
        for (const float renderScale : {0.0f, 3.0f, 3.0f}) {
            const FFInstanceID id = host->instantiate(framebuffer->viewport());
            if (!id) return fail("no instance");
            live.push_back(id);
            host->setParameter(id, index("Render_Scale"), renderScale);
            host->setParameter(id, index("Debris"), 1.0f);
            for (int frame = 0; frame < 3; ++frame)
                if (!host->process(id, {input->description()}, framebuffer->id())) return fail("no frame");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The host lets go of its context; GL calls from here on are counted.
    if (eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) != EGL_TRUE)
        return fail("the context stays current");
    countGlewCalls();
    counting = true;
    if (!host->deinstantiate(live.back())) return fail("the release failed");
    live.pop_back();
    if (glCalls != 0) return fail(std::to_string(glCalls.load()) + " GL calls releasing an instance without a context");
    return 0;
}
