#include "player/gl_context.h"

#include <GL/glew.h>

namespace fx::player {

std::string HeadlessGLContext::rendererName() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "an unnamed renderer";
}

bool loadHostGLEntryPoints(std::string& error) {
#ifdef _WIN32
    // Core-profile entry points are only found with experimental mode; it leaves an INVALID_ENUM behind.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    while (glGetError() != GL_NO_ERROR) {
    }
    const bool loaded = result == GLEW_OK;
#else
    // Debian's GLEW is built for GLX: on an EGL context it loads every entry point and then
    // reports that it found no GLX display.
    const GLenum result = glewInit();
    const bool loaded = result == GLEW_OK || (result == GLEW_ERROR_NO_GLX_DISPLAY && glCreateShader != nullptr);
#endif
    if (!loaded) {
        error = "GLEW could not load the GL entry points (glewInit returned " + std::to_string(result) + ")";
        return false;
    }
    return true;
}

}  // namespace fx::player
