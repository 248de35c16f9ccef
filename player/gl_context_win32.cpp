/*
 * Gives the player an OpenGL 4.1 core context on Windows through WGL, which needs a window. create
 * registers a window class once and makes a hidden 16 by 16 window. It sets a pixel format on the
 * window's device context, gets a core context by way of a temporary legacy one, makes it current
 * and loads the GL entry points. Native owns the window, the device context and the GL context and
 * releases them in reverse order, so an early return from create frees whatever was already made.
 */
#include "player/gl_context.h"

#include <windows.h>

namespace fx::player {
namespace {

// From the WGL_ARB_create_context and WGL_ARB_create_context_profile extensions.
constexpr int WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091;
constexpr int WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092;
constexpr int WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126;
constexpr int WGL_CONTEXT_CORE_PROFILE_BIT_ARB = 0x0001;
using CreateContextAttribsARB = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

const wchar_t* kWindowClass = L"FxPlayerHiddenGLWindow";

std::string win32Failure(const char* step) {
    // GetLastError is read while the message is built, so this must run right after the failing
    // call; the code appears in decimal.
    return std::string(step) + " failed (Windows error " + std::to_string(GetLastError()) + ")";
}

bool registerWindowClass() {
    // The static runs registration once per process; a failure is remembered and never retried.
    static const bool registered = [] {
        WNDCLASSW windowClass = {};
        // CS_OWNDC gives each window of the class its own device context, which keeps the pixel
        // format set on it.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered;
}

bool choosePixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    const int index = ChoosePixelFormat(dc, &format);
    // ChoosePixelFormat returns 0 when nothing matches; otherwise SetPixelFormat applies the
    // closest index it found.
    return index != 0 && SetPixelFormat(dc, index, &format);
}

// wglCreateContextAttribsARB can only be looked up with some context current, so a legacy
// context is made first and dropped once the core one exists.
HGLRC createCoreContext(HDC dc, std::string& error) {
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy || !wglMakeCurrent(dc, legacy)) {
        error = win32Failure("creating the legacy GL context");
        if (legacy) wglDeleteContext(legacy);
        return nullptr;
    }
    auto createAttribs = reinterpret_cast<CreateContextAttribsARB>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 4,
                              WGL_CONTEXT_MINOR_VERSION_ARB, 1,
                              WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB,
                              0};
    // Without wglCreateContextAttribsARB there is no core context, and error says which of the two
    // steps failed.
    HGLRC core = createAttribs ? createAttribs(dc, nullptr, attributes) : nullptr;
    if (!core) error = createAttribs ? win32Failure("wglCreateContextAttribsARB (OpenGL 4.1 core)")
                                     : "the driver offers no wglCreateContextAttribsARB";
    // The legacy context is unbound and deleted on every path, so the returned core context is not
    // current.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    return core;
}

}  // namespace

struct HeadlessGLContext::Native {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;

    // Fields start null, so a partly built Native dropped on an early return from create releases
    // only what exists: the context first, then the DC, then the window.
    ~Native() {
        if (context) {
            if (wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
        if (dc) ReleaseDC(window, dc);
        if (window) DestroyWindow(window);
    }
};

HeadlessGLContext::HeadlessGLContext(std::unique_ptr<Native> native) : native_(std::move(native)) {}

HeadlessGLContext::~HeadlessGLContext() = default;

// WGL has no choice of device: the system's OpenGL driver draws.
void HeadlessGLContext::chooseRenderer(GLRenderer) {}

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::create(std::string& error) {
    if (!registerWindowClass()) {
        error = win32Failure("RegisterClassW");
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    // No WS_VISIBLE style is given, so the window is never shown.
    native->window = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    if (!native->window) {
        error = win32Failure("CreateWindowExW");
        return nullptr;
    }
    native->dc = GetDC(native->window);
    if (!native->dc || !choosePixelFormat(native->dc)) {
        error = win32Failure("setting a GL pixel format");
        return nullptr;
    }
    native->context = createCoreContext(native->dc, error);
    // createCoreContext has already set error; returning drops native, which releases the DC and
    // the window.
    if (!native->context) return nullptr;
    // Ownership moves into the context object, whose destructor frees the Native on the failures
    // below.
    std::unique_ptr<HeadlessGLContext> result(new HeadlessGLContext(std::move(native)));
    if (!result->makeCurrent()) {
        error = win32Failure("wglMakeCurrent");
        return nullptr;
    }
    // GL entry points are loaded while the core context is current.
    if (!loadHostGLEntryPoints(error)) return nullptr;
    return result;
}

bool HeadlessGLContext::makeCurrent() const {
    // Binds the context to the calling thread through the hidden window's DC.
    return wglMakeCurrent(native_->dc, native_->context) == TRUE;
}

}  // namespace fx::player
