/*
 * Saves the host's GL state that a frame changes, sets the state passes rely on, and puts the
 * saved state back when the guard goes. The constructor reads every value before it writes any. It
 * then turns off the switches in kOff that were on, opens the colour mask and, for point-drawing
 * frames, enables program point size. The destructor undoes each of these writes and rebinds the
 * host's framebuffers and viewport. The Uses flags are tested the same way on both sides, so state
 * read only under a flag is only written back under it.
 */
#include "framework/gpu/frame_guard.h"

#include <cstddef>

namespace fx {

namespace {

// True only when the host writes all four channels, so the mask is set and restored only when the
// host had some channel off.
bool allTrue(const GLboolean mask[4]) { return mask[0] && mask[1] && mask[2] && mask[3]; }

}  // namespace

// Every read first: a driver that runs GL on its own thread waits for it once.
FrameGuard::FrameGuard(Uses uses) : uses(uses) {
    GLint drawFramebuffer = 0;
    GLint rectangle[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, rectangle);
    // The draw framebuffer is kept with the viewport, so viewport() gives a pass everything it
    // needs to draw into the host's image.
    host = {rectangle[0], rectangle[1], rectangle[2], rectangle[3], static_cast<GLuint>(drawFramebuffer)};
    for (std::size_t i = 0; i < sizeof(kOff) / sizeof(kOff[0]); ++i) wasOn[i] = glIsEnabled(kOff[i]);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    if (uses.points)
        pointSizeWasProgrammed = glIsEnabled(GL_PROGRAM_POINT_SIZE);
    if (uses.blending) {
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquations[0]);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquations[1]);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendFactors[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendFactors[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendFactors[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendFactors[3]);
    }

    // Only switches that were on are disabled, and the destructor re-enables only those, so a
    // switch the host had off costs no call.
    for (std::size_t i = 0; i < sizeof(kOff) / sizeof(kOff[0]); ++i)
        if (wasOn[i])
            glDisable(kOff[i]);
    if (!allTrue(colourMask))
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Enabled only when the host had it off, which is the only case the destructor disables it
    // again.
    if (uses.points && !pointSizeWasProgrammed)
        glEnable(GL_PROGRAM_POINT_SIZE);
}

FrameGuard::~FrameGuard() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, host.framebuffer);
    // Rebound separately because a pass binds GL_FRAMEBUFFER, which replaces the read binding too.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glViewport(host.x, host.y, host.width, host.height);
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t i = 0; i < sizeof(kOff) / sizeof(kOff[0]); ++i)
        if (wasOn[i])
            glEnable(kOff[i]);
    if (!allTrue(colourMask))
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    if (uses.points && !pointSizeWasProgrammed)
        glDisable(GL_PROGRAM_POINT_SIZE);
    if (uses.blending) {
        // Blending passes set their factors per output: these put every output back.
        glBlendEquationSeparate(static_cast<GLenum>(blendEquations[0]), static_cast<GLenum>(blendEquations[1]));
        glBlendFuncSeparate(static_cast<GLenum>(blendFactors[0]), static_cast<GLenum>(blendFactors[1]),
                            static_cast<GLenum>(blendFactors[2]), static_cast<GLenum>(blendFactors[3]));
    }
}

}  // namespace fx
