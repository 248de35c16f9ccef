#include "framework/fields/mask_field.h"

#include <cmath>

#include "framework/gpu/framework_program.h"

namespace fx {

float smoothingFloor(float edgeSmooth, float previousInterval) {
    return 1.0f - std::pow(0.9f * edgeSmooth, 60.0f * previousInterval);
}

bool MaskField::buildMaskPrograms() {
    return buildFrameworkProgram(maskProgram, shaders::mask_fragment) &&
           buildFrameworkProgram(blurProgram, shaders::blur_fragment);
}

bool MaskField::buildSmoothingProgram() {
    return buildFrameworkProgram(fieldSmoothingProgram, shaders::field_smooth_fragment);
}

bool MaskField::makeTargets(int width, int height) {
    scratchA.release();
    scratchB.release();
    if (!scratchA.create(width, height, TargetFormat::RGBA16F) ||
        !scratchB.create(width, height, TargetFormat::RGBA16F) ||
        !fieldPair.create(width, height, TargetFormat::RGBA16F))
        return false;
    // The smoothing pass never reads the pair during the warm-up, but the main pass samples the
    // current member every frame: it starts empty, not undefined.
    fieldPair.clear(0, 0, 0, 0);
    warmUp.restart();
    return true;
}

void MaskField::run(const FrameInput& input, const MaskSettings& settings, ffglex::FFGLScreenQuad& quad) {
    const float texelX = 1.0f / static_cast<float>(scratchA.width());
    const float texelY = 1.0f / static_cast<float>(scratchA.height());
    {
        FieldPass pass(maskProgram, scratchA);
        pass.texture(0, "inputTexture", input.texture)
            .set("maxUV", input.maxU, input.maxV)
            .set("fieldTexel", texelX, texelY)
            .set("maskMode", settings.mode)
            .set("lumaKey", settings.lumaKey)
            .draw(quad);
    }
    {
        FieldPass pass(blurProgram, scratchB);
        pass.texture(0, "src", scratchA.texture()).set("passIndex", 0.0f).draw(quad);
    }
    {
        FieldPass pass(blurProgram, scratchA);
        pass.texture(0, "src", scratchB.texture()).set("passIndex", 1.0f).draw(quad);
    }
    {
        FieldPass pass(fieldSmoothingProgram, fieldPair.other());
        pass.texture(0, "curTex", scratchA.texture())
            .texture(1, "prevTex", fieldPair.current().texture())
            .set("amin", settings.floor)
            .set("warm", warmUp.uniform())
            .draw(quad);
    }
    fieldPair.flip();
    warmUp.step();
}

void MaskField::release() {
    maskProgram.FreeGLResources();
    blurProgram.FreeGLResources();
    fieldSmoothingProgram.FreeGLResources();
    scratchA.release();
    scratchB.release();
    fieldPair.release();
}

}  // namespace fx
