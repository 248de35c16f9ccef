// The low-resolution motion field: fresh luma change, a spreading and fading trail, luma.
#pragma once

#include "ffgl/ex/shader.h"
#include "framework/gpu/render_target.h"

namespace fx {

class MotionField {
public:
    bool buildProgram();
    bool makeTargets(int width, int height);  // cleared to 0
    const RenderTarget& field() { return fieldPair.current(); }
    void release();

private:
    ffglex::FFGLShader program;
    PingPongPair fieldPair;
};

}  // namespace fx
