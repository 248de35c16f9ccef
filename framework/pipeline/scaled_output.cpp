/*
 * Keeps a pooled target at the working size and stretches it over the host viewport with a blit
 * program; present() draws from the target that the frame's successful prepare() returned, into
 * the viewport it stored.
 */
#include "framework/pipeline/scaled_output.h"

#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"

namespace fx {

ScaledOutput::ScaledOutput() : ScaledOutput(shaders::blit_fragment) {}

bool ScaledOutput::buildProgram() { return buildFrameworkProgram(blitProgram, blitFragment); }

RenderTarget* ScaledOutput::prepare(int workingWidth, int workingHeight, const Viewport& host) {
    if (!blitProgram.IsReady() || !TargetPool::shared().acquire(pooled, workingWidth, workingHeight))
        return nullptr;
    output = host;
    return pooled.target();
}

void ScaledOutput::present(ffglex::FFGLScreenQuad& quad) {
    PassScope(blitProgram, output).texture(0, "src", pooled.target()->texture()).draw(quad);
}

}  // namespace fx
