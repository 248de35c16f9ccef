// Sets the viewport for one pass and puts the one it found back on scope exit.
#pragma once

#include "ffgl/ex/gl.h"

namespace fx {

class ScopedViewport {
public:
    ScopedViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
        glGetIntegerv(GL_VIEWPORT, previous);
        glViewport(x, y, width, height);
    }
    ~ScopedViewport() { glViewport(previous[0], previous[1], previous[2], previous[3]); }
    ScopedViewport(const ScopedViewport&) = delete;
    ScopedViewport& operator=(const ScopedViewport&) = delete;

private:
    GLint previous[4] = {};
};

}  // namespace fx
