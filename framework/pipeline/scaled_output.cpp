#include "framework/pipeline/scaled_output.h"

#include "ffgl/ex/scoped_bindings.h"
#include "framework/gpu/framework_program.h"

namespace fx {

ScaledOutput::ScaledOutput() : ScaledOutput(shaders::blit_fragment) {}

bool ScaledOutput::buildProgram() { return buildFrameworkProgram(blitProgram, blitFragment); }

RenderTarget* ScaledOutput::prepare(int workingWidth, int workingHeight) {
    if (!blitProgram.IsReady() || !TargetPool::shared().acquire(target, workingWidth, workingHeight))
        return nullptr;
    return target.target();
}

void ScaledOutput::blit(const Viewport& host, ffglex::FFGLScreenQuad& quad) {
    host.apply();
    ffglex::ScopedShaderBinding program(blitProgram.GetGLID());
    ffglex::ScopedSamplerActivation unit(0);
    ffglex::Scoped2DTextureBinding texture(target.target()->texture());
    blitProgram.Set("src", 0);
    quad.Draw();
}

void ScaledOutput::release() {
    blitProgram.FreeGLResources();
    TargetPool::shared().release(target);
}

}  // namespace fx
