// A headless OpenGL 4.1 core context owned by the host side: EGL surfaceless on Linux,
// a hidden window with WGL on Windows. Rendering goes into framebuffer objects.
#pragma once

#include "player/gl_device_order.h"

#include <memory>
#include <string>

namespace fx::player {

class HeadlessGLContext {
public:
    // What the contexts of this process draw with, chosen before the first one (the software
    // renderer unless chosen otherwise). On Linux; Windows draws with the system's OpenGL
    // driver. GLRenderer::Auto takes the software renderer too while LIBGL_ALWAYS_SOFTWARE is set.
    static void chooseRenderer(GLRenderer renderer);

    // Makes a new context, makes it current and loads the host's GL entry points.
    // Returns nullptr and fills `error` when any step fails.
    static std::unique_ptr<HeadlessGLContext> create(std::string& error);

    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    bool makeCurrent() const;
    // The driver's name for what draws (GL_RENDERER), with this context current.
    std::string rendererName() const;

private:
    struct Native;  // per platform
    explicit HeadlessGLContext(std::unique_ptr<Native> native);
    std::unique_ptr<Native> native_;
};

// Loads GL entry points into GLEW for the current context. Shared by both platforms.
bool loadHostGLEntryPoints(std::string& error);

}  // namespace fx::player
