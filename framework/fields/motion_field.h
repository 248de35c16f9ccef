// The low-resolution motion field: fresh luma change, a spreading and fading trail, luma.
#pragma once

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/fields/field_pass.h"
#include "framework/fields/warm_up.h"
#include "framework/gpu/render_target.h"

namespace fx {

class MotionField {
public:
    bool buildProgram();
    bool makeTargets(int width, int height);  // cleared to 0, warm-up restarted

    void run(const FrameInput& input, float motionSens, float decay, ffglex::FFGLScreenQuad& quad);

    const RenderTarget& field() { return fieldPair.current(); }
    void release();

private:
    ffglex::FFGLShader program;
    PingPongPair fieldPair;
    WarmUp warmUp;
};

}  // namespace fx
