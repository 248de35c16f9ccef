#include "framework/pipeline/scaled_output.h"

#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"

namespace fx {

ScaledOutput::ScaledOutput() : ScaledOutput(shaders::blit_fragment) {}

bool ScaledOutput::buildProgram() { return buildFrameworkProgram(blitProgram, blitFragment); }

RenderTarget* ScaledOutput::prepare(int workingWidth, int workingHeight) {
    if (!blitProgram.IsReady() || !TargetPool::shared().acquire(target, workingWidth, workingHeight))
        return nullptr;
    return target.target();
}

void ScaledOutput::blit(const Viewport& host, ffglex::FFGLScreenQuad& quad) {
    PassScope(blitProgram, host).texture(0, "src", target.target()->texture()).draw(quad);
}

void ScaledOutput::release() {
    blitProgram.FreeGLResources();
    TargetPool::shared().release(target);
}

}  // namespace fx
