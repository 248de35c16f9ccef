/*
 * Gives the headless player an OpenGL 4.1 core context with no window, through EGL. chosenDisplay
 * picks one EGL display for the whole process. It turns the renderer choice into an ordered
 * candidate list with eglDisplayOrder, then openCandidate initialises each candidate in turn until
 * one can make a 4.1 core context. create then makes a fresh context on that display, owns it
 * through Native, makes it current with no surface and loads the GL entry points. chooseRenderer
 * only counts until a display has been chosen, because the display is cached from then on.
 */
#include "player/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fx::player {
namespace {

// The software renderer held to GL 4.1: llvmpipe, or the one GALLIUM_DRIVER names (softpipe
// gives 4.1 core too under these overrides).
void holdMesaToSoftwareGL41() {
    // The overwrite flag 0 keeps any value the user already set; these are set before the display
    // is created and initialised.
    setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

bool softwareForcedByEnvironment() {
    const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Any non-empty value other than "0" or "false" forces software: "1" does, while an unset
    // variable, "", "0" and "false" don't.
    return value && *value && std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

std::string eglFailure(const char* step) {
    char code[48];
    // eglGetError returns and clears the thread's last error, so this must run straight after the
    // failing call; the code is printed with at least four hex digits.
    std::snprintf(code, sizeof code, " failed (EGL error 0x%04X)", static_cast<unsigned>(eglGetError()));
    return step + std::string(code);
}

template <typename Function>
Function eglFunction(const char* name) {
    // Callers treat a null result as the function being unavailable.
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

EGLContext createCoreContext(EGLDisplay display) {
    // eglBindAPI is per thread and must select desktop OpenGL before eglCreateContext, since EGL's
    // default API is OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4,
                                 EGL_CONTEXT_MINOR_VERSION, 1,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // EGL_NO_CONFIG_KHR makes a context tied to no config, so it can later be made current with no
    // surface; it shares objects with no other context.
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

// The EGL devices, where the driver lists them (EGL_EXT_device_enumeration).
std::vector<EGLDeviceEXT> eglDevices() {
    auto queryDevices = eglFunction<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
    EGLint count = 0;
    // The first call only asks for the count; a missing function, a failed query or zero devices
    // all give an empty list.
    if (!queryDevices || !queryDevices(0, nullptr, &count) || count <= 0) return {};
    std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
    if (!queryDevices(count, devices.data(), &count)) return {};
    // The second call may fill fewer entries than the first reported, so the list is trimmed to
    // what was filled.
    devices.resize(static_cast<size_t>(count));
    return devices;
}

std::vector<EglDeviceInfo> describe(const std::vector<EGLDeviceEXT>& devices) {
    auto queryString = eglFunction<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
    std::vector<EglDeviceInfo> infos;
    for (EGLDeviceEXT device : devices) {
        const char* extensions = queryString ? queryString(device, EGL_EXTENSIONS) : nullptr;
        // There is one entry per device, in the same order, so index i here matches devices[i] in
        // openCandidate; a device whose extensions can't be read gets "" and so counts as
        // hardware.
        infos.push_back({extensions ? extensions : ""});
    }
    return infos;
}

// An initialised display of the candidate that makes a GL 4.1 core context, or none.
EGLDisplay openCandidate(const EglDisplayCandidate& candidate, const std::vector<EGLDeviceEXT>& devices,
                         std::string& error) {
    auto getPlatformDisplay = eglFunction<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
    if (!getPlatformDisplay) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    // These overrides are process-wide environment changes and stay set for the rest of the
    // process.
    if (candidate.kind == EglDisplayCandidate::Kind::Software) holdMesaToSoftwareGL41();
    const EGLDisplay display =
        candidate.kind == EglDisplayCandidate::Kind::Device
            ? getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[static_cast<size_t>(candidate.device)], nullptr)
            : getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = eglFailure("eglGetPlatformDisplayEXT");
        return EGL_NO_DISPLAY;
    }
    // A failed initialise leaves nothing to terminate, so this path returns without eglTerminate.
    if (!eglInitialize(display, nullptr, nullptr)) {
        error = eglFailure("eglInitialize");
        // Mesa reports any driver that failed to start as "not initialised": say which it was.
        const char* driver = std::getenv("GALLIUM_DRIVER");
        if (candidate.kind == EglDisplayCandidate::Kind::Software)
            error += std::string(" starting Mesa's software renderer ") + (driver && *driver ? driver : "llvmpipe");
        return EGL_NO_DISPLAY;
    }
    // A throwaway context proves this display can make a 4.1 core context before the process
    // commits to it.
    const EGLContext probe = createCoreContext(display);
    if (probe == EGL_NO_CONTEXT) {
        error = eglFailure("eglCreateContext (OpenGL 4.1 core)");
        eglTerminate(display);  // no context lives on it yet
        return EGL_NO_DISPLAY;
    }
    eglDestroyContext(display, probe);
    return display;
}

// Set by chooseRenderer; read by chosenDisplay on each call until a display has been chosen.
GLRenderer processRenderer = GLRenderer::Software;

// The display is chosen and initialised once per process and never terminated: terminating
// unloads the driver while other contexts may still live.
EGLDisplay chosenDisplay(std::string& error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display != EGL_NO_DISPLAY) return display;
    // The environment's software switch overrides whatever chooseRenderer set.
    const GLRenderer renderer = softwareForcedByEnvironment() ? GLRenderer::Software : processRenderer;
    // Devices are listed only for Auto; the Software order holds no Device candidates, so it needs
    // none.
    const std::vector<EGLDeviceEXT> devices = renderer == GLRenderer::Auto ? eglDevices() : std::vector<EGLDeviceEXT>{};
    for (const EglDisplayCandidate& candidate : eglDisplayOrder(describe(devices), renderer)) {
        // Each failure overwrites error, so after a total failure it describes the last candidate
        // tried; the static stays EGL_NO_DISPLAY and the next call tries the whole list again.
        display = openCandidate(candidate, devices, error);
        if (display != EGL_NO_DISPLAY) break;
    }
    return display;
}

}  // namespace

struct HeadlessGLContext::Native {
    EGLDisplay display;
    EGLContext context;

    ~Native() {
        // Unbinds only if this context is current on the calling thread, then destroys it; the
        // shared display stays initialised.
        if (eglGetCurrentContext() == context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
};

HeadlessGLContext::HeadlessGLContext(std::unique_ptr<Native> native) : native_(std::move(native)) {}

HeadlessGLContext::~HeadlessGLContext() = default;

void HeadlessGLContext::chooseRenderer(GLRenderer renderer) { processRenderer = renderer; }

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::create(std::string& error) {
    EGLDisplay display = chosenDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    EGLContext context = createCoreContext(display);
    if (context == EGL_NO_CONTEXT) {
        error = eglFailure("eglCreateContext (OpenGL 4.1 core)");
        return nullptr;
    }
    // The context is wrapped at once, so Native destroys it on the failure paths below.
    std::unique_ptr<HeadlessGLContext> result(new HeadlessGLContext(std::unique_ptr<Native>(new Native{display, context})));
    if (!result->makeCurrent()) {
        error = eglFailure("eglMakeCurrent (surfaceless)");
        return nullptr;
    }
    // GL entry points are loaded while the new context is current.
    if (!loadHostGLEntryPoints(error)) return nullptr;
    return result;
}

bool HeadlessGLContext::makeCurrent() const {
    // Binds the context to this thread with no draw or read surface.
    return eglMakeCurrent(native_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, native_->context) == EGL_TRUE;
}

}  // namespace fx::player
