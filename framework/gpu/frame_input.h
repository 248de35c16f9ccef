// The texture that passes read as the frame's input, and the part of it that holds the picture.
#pragma once

#include "ffgl/ex/gl.h"

namespace fx {

struct FrameInput {
    GLuint texture = 0;
    float maxU = 1.0f;
    float maxV = 1.0f;
};

}  // namespace fx
