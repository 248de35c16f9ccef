// The GL state of one frame. The host's framebuffers and viewport, and the raster state the
// passes rely on, are read once when the frame starts; the frame then sets that state (no
// blending, scissor, depth test or culling, every colour written; program point sizes when the
// frame may draw points) and gives the host everything back when it ends, however it ends.
// Between the two, passes set what they use without asking GL (PassScope).
#pragma once

#include "ffgl/ex/gl.h"
#include "framework/gpu/viewport.h"

namespace fx {

class FrameGuard {
public:
    // What a frame may use beyond the state every pass relies on.
    struct Uses {
        bool blending = false;  // a pass sets blend equations and factors (they come back too)
        bool points = false;    // a pass sizes points in its vertex stage
    };

    explicit FrameGuard(Uses uses);
    ~FrameGuard();
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;

    // The host's viewport in its framebuffer: where the frame's last pass draws.
    const Viewport& viewport() const { return host; }

private:
    // The switches the frame turns off, each as the host had it.
    static constexpr GLenum kOff[] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE};

    Uses uses;
    Viewport host;
    GLint readFramebuffer = 0;
    GLboolean wasOn[sizeof(kOff) / sizeof(kOff[0])] = {};
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean pointSizeWasProgrammed = GL_FALSE;
    GLint blendEquations[2] = {GL_FUNC_ADD, GL_FUNC_ADD};         // rgb, alpha
    GLint blendFactors[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};  // source, destination: rgb, alpha
};

}  // namespace fx
