// The host's GL state that a frame's passes change: read when the frame starts, and given back
// when it ends, however it ends (its framebuffers, its viewport, texture unit 0 active).
#pragma once

#include "ffgl/ex/gl.h"
#include "framework/gpu/viewport.h"

namespace fx {

class FrameGuard {
public:
    FrameGuard() : host(Viewport::current()) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    }
    ~FrameGuard() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
        host.apply();
        glActiveTexture(GL_TEXTURE0);
    }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;

    // The host's viewport: where the frame's last pass draws.
    const Viewport& viewport() const { return host; }

private:
    Viewport host;
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
};

}  // namespace fx
