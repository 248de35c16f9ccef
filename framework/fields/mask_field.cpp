#include "framework/fields/mask_field.h"

#include "framework/gpu/framework_program.h"

namespace fx {

bool MaskField::buildMaskPrograms() {
    return buildFrameworkProgram(maskProgram, shaders::mask_fragment) &&
           buildFrameworkProgram(blurProgram, shaders::blur_fragment);
}

bool MaskField::buildSmoothingPrograms() {
    return buildFrameworkProgram(edgeSmoothingProgram, shaders::edge_smooth_fragment) &&
           buildFrameworkProgram(fieldSmoothingProgram, shaders::field_smooth_fragment);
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
    return true;
}

void MaskField::release() {
    maskProgram.FreeGLResources();
    blurProgram.FreeGLResources();
    edgeSmoothingProgram.FreeGLResources();
    fieldSmoothingProgram.FreeGLResources();
    scratchA.release();
    scratchB.release();
    fieldPair.release();
}

}  // namespace fx
