/*
 * Builds the mask field in three passes per frame. The input pass writes the unblurred mask, the
 * coverage and, optionally, the next motion frame through one multi-output framebuffer. A row pass
 * writes the small and wide blurs. A column pass then eases the result toward the temporal field's
 * previous frame, and advance makes it current.
 */
#include "framework/fields/mask_field.h"

#include <cmath>

#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"
#include "framework/program_assembly.h"
#include "framework/gpu/texture_units.h"

namespace fx {

float smoothingFloor(float edgeSmooth, float previousInterval) {
    // At 60 fps, an edgeSmooth of 0.5 gives 1 - 0.45^1 = 0.55; at 30 fps the exponent is 2, giving
    // 1 - 0.2025 ≈ 0.80, so the speed per second matches. An edgeSmooth of 0 gives 1, which means
    // no easing.
    return 1.0f - std::pow(0.9f * edgeSmooth, 60.0f * previousInterval);
}

bool MaskField::buildMaskPrograms(bool withMotion) {
    return buildFrameworkProgram(maskProgram, programText(shaders::programs::mask())) &&
           (!withMotion || buildFrameworkProgram(maskMotionProgram, programText(shaders::programs::mask_motion()))) &&
           buildFrameworkProgram(blurProgram, programText(shaders::programs::blur()));
}

bool MaskField::buildSmoothingProgram() {
    return buildFrameworkProgram(fieldSmoothingProgram, programText(shaders::programs::field_smoothing()));
}

bool MaskField::makeTargets(int width, int height) {
    // The row-blur attach comes after both blur targets are created, because it binds them as its
    // outputs.
    if (!inputOutputs.create() || !rowBlurOutputs.create() || !unblurred.create(width, height, TargetFormat::RGBA16F) ||
        !coverage.create(width, height, TargetFormat::RGBA8) || !smallBlur.create(width, height, TargetFormat::RGBA8) ||
        !wideBlur.create(width, height, TargetFormat::RGBA8) || !rowBlurOutputs.attach({smallBlur, wideBlur}) ||
        !temporal.create(width, height, TargetFormat::RGBA16F))
        return false;
    return true;
}

void MaskField::runInputPass(const FrameInput& input, const MaskSettings& settings, MotionField* motion,
                             const MotionSettings& motionSettings, ffglex::FFGLScreenQuad& quad) {
    // Only a driver that refuses these outputs fails them: without the motion field's, it then
    // holds still; without any, the mask keeps last frame's.
    const bool withMotion = motion != nullptr && inputOutputs.attach({unblurred, motion->next(), coverage});
    if (!withMotion && !inputOutputs.attach({unblurred, coverage}))
        return;
    PassScope pass(withMotion ? maskMotionProgram : maskProgram, inputOutputs);
    pass.texture(units::kMaskInput, "inputTexture", input.texture)
        .set("maxUV", input.maxU, input.maxV)
        .set("fieldTexel", 1.0f / static_cast<float>(unblurred.width()), 1.0f / static_cast<float>(unblurred.height()))
        .set("maskMode", settings.mode)
        .set("lumaKey", settings.lumaKey);
    if (withMotion)
        motion->bind(pass, motionSettings);
    pass.draw(quad);
    // The motion field advances only after the draw, so the pass read its current frame as the
    // previous one and wrote next().
    if (withMotion)
        motion->advance();
}

void MaskField::run(const FrameInput& input, const MaskSettings& settings, ffglex::FFGLScreenQuad& quad,
                    MotionField* motion, const MotionSettings& motionSettings) {
    runInputPass(input, settings, motion, motionSettings, quad);
    {
        PassScope pass(blurProgram, rowBlurOutputs);
        pass.texture(0, "src", coverage.texture()).draw(quad);
    }
    {
        PassScope pass(fieldSmoothingProgram, temporal.next());
        pass.texture(0, "src", smallBlur.texture())
            .texture(1, "wideSrc", wideBlur.texture())
            .texture(2, "maskTex", unblurred.texture())
            .texture(3, "prevTex", temporal.current().texture())
            .set("amin", settings.floor)
            .set("warm", temporal.warm())
            .draw(quad);
    }
    // Advancing after the column pass makes field() return the eased mask just drawn.
    temporal.advance();
}

}  // namespace fx
