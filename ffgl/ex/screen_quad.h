// Two triangles covering the viewport: position at attribute 0, uv 0..1 at attribute 1.
#pragma once

#include "ffgl/ex/gl.h"

namespace ffglex {

class FFGLScreenQuad {
public:
    FFGLScreenQuad() = default;
    FFGLScreenQuad(const FFGLScreenQuad&) = delete;
    FFGLScreenQuad& operator=(const FFGLScreenQuad&) = delete;

    bool Initialise();  // needs the GL context
    void Draw();        // binds and unbinds its own vertex array
    void Release();

private:
    GLuint vao = 0;
    GLuint vbo = 0;
};

}  // namespace ffglex
