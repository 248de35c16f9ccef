// What follows the main pass when it does not draw straight into the host's framebuffer: the
// stage gives the main pass a target, then writes the host's framebuffer from it.
#pragma once

#include "ffgl/ex/screen_quad.h"
#include "framework/gpu/render_target.h"

namespace fx {

class FinalStage {
public:
    // Where the main pass draws this frame, once the stage's prepare has given it one.
    virtual RenderTarget* target() = 0;
    // Writes the host's framebuffer, over the viewport the stage was prepared for, from the
    // target.
    virtual void present(ffglex::FFGLScreenQuad& quad) = 0;

protected:
    ~FinalStage() = default;
};

}  // namespace fx
