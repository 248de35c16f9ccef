// Body velocity from optical flow of the mask field, a damped spring driven by it, and the
// low-passed spring displacement that the generic inertia rides on.
#pragma once

#include "ffgl/ex/shader.h"
#include "framework/gpu/render_target.h"

namespace fx {

class BodyPhysics {
public:
    bool buildProgram();
    bool buildInertiaProgram();

    // physField and physVTex pairs (cleared to 0) and, with generic inertia, inertiaField.
    bool makeTargets(int width, int height, bool withInertiaField);

    const RenderTarget& field() { return physPair.current(); }
    const RenderTarget& inertiaField() const { return inertia; }

    void release();

private:
    ffglex::FFGLShader physicsProgram;
    ffglex::FFGLShader inertiaProgram;
    PingPongPair physPair;      // rg body velocity, ba spring displacement
    PingPongPair velocityPair;  // physVTex: rg spring velocity, b/a last mask signal
    RenderTarget inertia;
};

}  // namespace fx
