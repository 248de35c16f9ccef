// Two triangles covering the viewport: position at attribute 0, uv 0..1 at attribute 1.
#pragma once

#include "ffgl/ex/gl.h"

namespace ffglex {

// Move-only; the destructor frees the vertex array and buffer (see context_objects.h).
class FFGLScreenQuad {
public:
    FFGLScreenQuad() = default;
    ~FFGLScreenQuad();
    FFGLScreenQuad(FFGLScreenQuad&& other) noexcept;
    FFGLScreenQuad& operator=(FFGLScreenQuad&& other) noexcept;

    bool Initialise();  // needs the GL context
    void Draw();        // binds and unbinds its own vertex array
    void Release();

private:
    GLuint vao = 0;
    GLuint vbo = 0;
};

}  // namespace ffglex
