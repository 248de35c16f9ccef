#include "framework/fields/motion_field.h"

#include "framework/gpu/framework_program.h"

namespace fx {

bool MotionField::buildProgram() { return buildFrameworkProgram(program, shaders::motion_field_fragment); }

bool MotionField::makeTargets(int width, int height) {
    if (!fieldPair.create(width, height, TargetFormat::RGBA16F))
        return false;
    fieldPair.clear(0, 0, 0, 0);
    return true;
}

void MotionField::release() {
    program.FreeGLResources();
    fieldPair.release();
}

}  // namespace fx
