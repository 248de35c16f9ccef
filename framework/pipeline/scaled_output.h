// The render-scale path: the main pass draws the working size into a pooled target, and the
// final blit stretches it over the host viewport.
#pragma once

#include <string_view>

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/gpu/final_stage.h"
#include "framework/gpu/target_pool.h"
#include "framework/gpu/viewport.h"

namespace fx {

class ScaledOutput : public FinalStage {
public:
    ScaledOutput();
    explicit ScaledOutput(std::string_view blitFragmentText) : blitFragment(blitFragmentText) {}

    // At GL initialisation: a change of the render scale builds nothing.
    bool buildProgram();

    // The target to draw the working size into, to be stretched over `host`; nullptr when
    // this frame has to draw unscaled (no blit program or no target to be had).
    RenderTarget* prepare(int workingWidth, int workingHeight, const Viewport& host);
    RenderTarget* target() override { return pooled.target(); }

    // Stretches the target over the host viewport, in the host's framebuffer.
    void present(ffglex::FFGLScreenQuad& quad) override;

private:
    std::string_view blitFragment;
    ffglex::FFGLShader blitProgram;
    PooledTarget pooled;  // kept from one scaled frame to the next
    Viewport output;
};

}  // namespace fx
