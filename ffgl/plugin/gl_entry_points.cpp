#include "ffgl/plugin/gl_entry_points.h"

#include "ffgl/ex/gl.h"

namespace ffgl {
namespace {

// The one place that knows how GLEW behaves on each platform.
bool loadGLEntryPoints() {
#if defined(_WIN32)
    // Without it GLEW skips core entry points that the driver lists only as extensions.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return false;
    // glewInit may leave a GL_INVALID_ENUM behind; the host must not see it.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return true;
#else
    // Debian's GLEW is built for GLX: on an EGL context it loads every entry point and then
    // reports that it found no GLX display. The core entry points tell whether it worked.
    const GLenum result = glewInit();
    return result == GLEW_OK || (result == GLEW_ERROR_NO_GLX_DISPLAY && glCreateShader != nullptr);
#endif
}

}  // namespace

bool LoadGLEntryPointsOnce() {
    static const bool loaded = loadGLEntryPoints();
    return loaded;
}

}  // namespace ffgl
