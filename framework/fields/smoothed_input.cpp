#include "framework/fields/smoothed_input.h"

#include "framework/fields/field_pass.h"
#include "framework/gpu/framework_program.h"

namespace fx {

bool SmoothedInput::buildProgram() {
    return buildFrameworkProgram(program, {kGlslVersionLine, shaders::picture_read, shaders::edge_smooth_fragment});
}

SmoothedInput::Targets SmoothedInput::prepare(int width, int height) {
    if (pair.hasSize(width, height))
        return Targets::Kept;
    if (!pair.create(width, height, TargetFormat::RGBA8))
        return Targets::Failed;
    warm.restart();
    return Targets::Remade;
}

void SmoothedInput::run(const FrameInput& hostInput, float floor, ffglex::FFGLScreenQuad& quad) {
    {
        FieldPass pass(program, pair.other());
        pass.texture(0, "inputTexture", hostInput.texture)
            .set("maxUV", hostInput.maxU, hostInput.maxV)
            .texture(1, "prevTex", pair.current().texture())
            .set("amin", floor)
            .set("warm", warm.uniform())
            .draw(quad);
    }
    pair.flip();
    warm.step();
}

void SmoothedInput::release() {
    program.FreeGLResources();
    pair.release();
}

}  // namespace fx
