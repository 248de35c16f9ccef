// A GL viewport rectangle, such as the host's.
#pragma once

#include "ffgl/ex/gl.h"

namespace fx {

struct Viewport {
    GLint x = 0;
    GLint y = 0;
    GLint width = 0;
    GLint height = 0;

    static Viewport current() {
        GLint v[4] = {};
        glGetIntegerv(GL_VIEWPORT, v);
        return {v[0], v[1], v[2], v[3]};
    }
    void apply() const { glViewport(x, y, width, height); }
};

}  // namespace fx
