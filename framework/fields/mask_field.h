// The subject mask field (480 texels wide: coverage, small blur, wide blur, luma), eased over
// time so that a noisy key does not flicker.
#pragma once

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/fields/field_pass.h"
#include "framework/fields/warm_up.h"
#include "framework/gpu/render_target.h"

namespace fx {

// The least fraction by which a smoothed value moves toward its new value in one frame, for
// the Edge_Smooth strength and the previous frame's interval: the same speed per second at
// any frame rate.
float smoothingFloor(float edgeSmooth, float previousInterval);

struct MaskSettings {
    float mode = 0.0f;  // 0 the input's alpha, 1 luma key, 2 the whole picture
    float lumaKey = 0.12f;
    float floor = 1.0f;  // 1: no easing
};

class MaskField {
public:
    bool buildMaskPrograms();  // mask and blur
    bool buildSmoothingProgram();

    // (Re)makes the scratch targets and the field pair and restarts the warm-up.
    bool makeTargets(int width, int height);
    bool targetsExist() const { return scratchA.exists() && scratchB.exists(); }

    // Mask pass, the two blur passes and the field smoothing pass.
    void run(const FrameInput& input, const MaskSettings& settings, ffglex::FFGLScreenQuad& quad);

    const RenderTarget& field() { return fieldPair.current(); }

    void release();

private:
    ffglex::FFGLShader maskProgram;
    ffglex::FFGLShader blurProgram;
    ffglex::FFGLShader fieldSmoothingProgram;
    RenderTarget scratchA;
    RenderTarget scratchB;
    PingPongPair fieldPair;
    WarmUp warmUp;
};

}  // namespace fx
