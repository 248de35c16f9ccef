// A GL viewport rectangle, such as the host's, and the framebuffer it lies in.
#pragma once

#include "ffgl/ex/gl.h"

namespace fx {

struct Viewport {
    GLint x = 0;
    GLint y = 0;
    GLint width = 0;
    GLint height = 0;
    // Where a pass over this rectangle draws: the host's framebuffer for the host's viewport.
    GLuint framebuffer = 0;
};

}  // namespace fx
