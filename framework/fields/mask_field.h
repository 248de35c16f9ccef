// The subject mask field (480 texels wide: coverage, small blur, wide blur, luma), eased over
// time so that a noisy key does not flicker. Its input pass also draws the motion field.
#pragma once

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/fields/motion_field.h"
#include "framework/fields/temporal_field.h"
#include "framework/gpu/frame_input.h"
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
    // Mask and blur; with motion, the program that draws the mask and the motion field at once.
    bool buildMaskPrograms(bool withMotion);
    bool buildSmoothingProgram();  // the blur down the columns with the easing

    // (Re)makes the scratch targets and the field.
    bool makeTargets(int width, int height);
    bool targetsExist() const { return unblurred.exists() && smallBlur.exists(); }

    // The input pass (the mask and, given one, the motion field), the blur across the rows, and
    // the blur down the columns eased into the field. The motion field must have the mask
    // field's size.
    void run(const FrameInput& input, const MaskSettings& settings, ffglex::FFGLScreenQuad& quad,
             MotionField* motion = nullptr, const MotionSettings& motionSettings = {});

    const RenderTarget& field() { return temporal.current(); }

private:
    void runInputPass(const FrameInput& input, const MaskSettings& settings, MotionField* motion,
                      const MotionSettings& motionSettings, ffglex::FFGLScreenQuad& quad);

    ffglex::FFGLShader maskProgram;
    ffglex::FFGLShader maskMotionProgram;
    ffglex::FFGLShader blurProgram;
    ffglex::FFGLShader fieldSmoothingProgram;
    // The input pass's mask, and its coverage again as the blurs store values (float_bits.glsl):
    // what the blur across the rows reads at every tap.
    RenderTarget unblurred;
    RenderTarget coverage;
    // The coverage's small and wide blurs across the rows, stored so too.
    RenderTarget smallBlur;
    RenderTarget wideBlur;
    MultiOutputFramebuffer inputOutputs;    // unblurred, the motion field's next target if any, coverage
    MultiOutputFramebuffer rowBlurOutputs;  // the small and the wide blur
    TemporalField temporal;
};

}  // namespace fx
