#include "framework/fields/motion_field.h"

#include "framework/gpu/framework_program.h"

namespace fx {

bool MotionField::buildProgram() { return buildFrameworkProgram(program, shaders::motion_field_fragment); }

bool MotionField::makeTargets(int width, int height) {
    if (!fieldPair.create(width, height, TargetFormat::RGBA16F))
        return false;
    fieldPair.clear(0, 0, 0, 0);
    warmUp.restart();
    return true;
}

void MotionField::run(const FrameInput& input, float motionSens, float decay, ffglex::FFGLScreenQuad& quad) {
    const RenderTarget& target = fieldPair.other();
    {
        FieldPass pass(program, target);
        pass.texture(0, "inputTexture", input.texture)
            .texture(1, "prevTex", fieldPair.current().texture())
            .set("maxUV", input.maxU, input.maxV)
            .set("fieldTexel", 1.0f / static_cast<float>(target.width()), 1.0f / static_cast<float>(target.height()))
            .set("sens", motionSens)
            .set("decay", decay)
            .set("warm", warmUp.uniform())
            .draw(quad);
    }
    fieldPair.flip();
    warmUp.step();
}

void MotionField::release() {
    program.FreeGLResources();
    fieldPair.release();
}

}  // namespace fx
