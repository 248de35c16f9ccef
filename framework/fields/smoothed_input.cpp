/*
 * Keeps the edge-smoothed input in a temporal pair. prepare sizes the pair and reports whether it
 * was kept, remade or failed. run eases the host's picture toward last frame's result by at least
 * floor, then advances.
 */
#include "framework/fields/smoothed_input.h"

#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"
#include "framework/program_assembly.h"

namespace fx {

bool SmoothedInput::buildProgram() {
    return buildFrameworkProgram(program, programText(shaders::programs::edge_smoothing()));
}

SmoothedInput::Targets SmoothedInput::prepare(int width, int height) {
    if (temporal.hasSize(width, height))
        return Targets::Kept;
    // On Failed neither target exists, and HelperFields then uses the host's input instead.
    return temporal.create(width, height, TargetFormat::RGBA8) ? Targets::Remade : Targets::Failed;
}

void SmoothedInput::run(const FrameInput& hostInput, float floor, ffglex::FFGLScreenQuad& quad) {
    {
        PassScope pass(program, temporal.next());
        pass.texture(0, "inputTexture", hostInput.texture)
            .set("maxUV", hostInput.maxU, hostInput.maxV)
            .texture(1, "prevTex", temporal.current().texture())
            .set("amin", floor)
            .set("warm", temporal.warm())
            .draw(quad);
    }
    temporal.advance();
}

}  // namespace fx
