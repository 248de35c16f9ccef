// Body velocity from optical flow of the mask field, a damped spring driven by it, and the
// low-passed spring displacement that the generic inertia rides on.
#pragma once

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/fields/warm_up.h"
#include "framework/gpu/render_target.h"

namespace fx {

class BodyPhysics {
public:
    bool buildProgram();
    bool buildInertiaProgram();

    // physField and physVTex pairs (cleared to 0, warm-up restarted) and, with generic
    // inertia, inertiaField.
    bool makeTargets(int width, int height, bool withInertiaField);

    // Both stages of the physics pass over this frame's mask field.
    void run(const RenderTarget& maskField, float dt, float inertia, ffglex::FFGLScreenQuad& quad);
    // The displacement low-passed once at field resolution, for large outputs.
    void prefilterInertia(float aspectYX, ffglex::FFGLScreenQuad& quad);

    const RenderTarget& field() { return physPair.current(); }
    const RenderTarget& inertiaField() const { return inertia; }

    void release();

private:
    ffglex::FFGLShader physicsProgram;
    ffglex::FFGLShader inertiaProgram;
    PingPongPair physPair;      // rg body velocity, ba spring displacement
    PingPongPair velocityPair;  // physVTex: rg spring velocity, b/a last mask signal
    RenderTarget inertia;
    WarmUp warmUp;  // shared by both pairs, which flip together
};

}  // namespace fx
