#include "framework/fields/smoothed_input.h"

#include "framework/fields/field_pass.h"
#include "framework/gpu/framework_program.h"

namespace fx {

bool SmoothedInput::buildProgram() { return buildFrameworkProgram(program, shaders::edge_smooth_fragment); }

SmoothedInput::Targets SmoothedInput::prepare(int width, int height) {
    if (pair.hasSize(width, height))
        return Targets::Kept;
    if (!pair.create(width, height, TargetFormat::RGBA8))
        return Targets::Failed;
    warm.restart();
    return Targets::Remade;
}

void SmoothedInput::run(GLuint hostInput, float floor, ffglex::FFGLScreenQuad& quad) {
    {
        FieldPass pass(program, pair.other());
        pass.texture(0, "inputTexture", hostInput)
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
