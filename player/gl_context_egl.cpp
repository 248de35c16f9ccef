#include "player/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>

namespace fx::player {
namespace {

// Held to GL 4.1 on the software renderer: llvmpipe, or the one GALLIUM_DRIVER names
// (softpipe gives 4.1 core too under these overrides).
void holdMesaToGL41() {
    setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

std::string eglFailure(const char* step) {
    char code[48];
    std::snprintf(code, sizeof code, " failed (EGL error 0x%04X)", static_cast<unsigned>(eglGetError()));
    return step + std::string(code);
}

// The display is initialised once per process and never terminated: terminating unloads the
// driver while other contexts may still live.
EGLDisplay surfacelessDisplay(std::string& error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display != EGL_NO_DISPLAY) return display;
    holdMesaToGL41();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (candidate == EGL_NO_DISPLAY) {
        error = eglFailure("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
        return EGL_NO_DISPLAY;
    }
    if (!eglInitialize(candidate, nullptr, nullptr)) {
        error = eglFailure("eglInitialize");
        return EGL_NO_DISPLAY;
    }
    display = candidate;
    return display;
}

}  // namespace

struct HeadlessGLContext::Native {
    EGLDisplay display;
    EGLContext context;

    ~Native() {
        if (eglGetCurrentContext() == context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
};

HeadlessGLContext::HeadlessGLContext(std::unique_ptr<Native> native) : native_(std::move(native)) {}

HeadlessGLContext::~HeadlessGLContext() = default;

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::create(std::string& error) {
    EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = eglFailure("eglBindAPI(EGL_OPENGL_API)");
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4,
                                 EGL_CONTEXT_MINOR_VERSION, 1,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = eglFailure("eglCreateContext (OpenGL 4.1 core)");
        return nullptr;
    }
    std::unique_ptr<HeadlessGLContext> result(new HeadlessGLContext(std::unique_ptr<Native>(new Native{display, context})));
    if (!result->makeCurrent()) {
        error = eglFailure("eglMakeCurrent (surfaceless)");
        return nullptr;
    }
    if (!loadHostGLEntryPoints(error)) return nullptr;
    return result;
}

bool HeadlessGLContext::makeCurrent() const {
    return eglMakeCurrent(native_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, native_->context) == EGL_TRUE;
}

}  // namespace fx::player
