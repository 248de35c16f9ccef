// One pass's GL state: the program, the framebuffer it draws into with that target's viewport,
// the textures it reads, and blending when it blends.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/gpu/render_target.h"
#include "framework/gpu/viewport.h"

namespace fx {

// How one output of a blending pass blends.
struct OutputBlending {
    GLuint output;
    GLenum rgbEquation;
    GLenum alphaEquation;
    GLenum source;
    GLenum destination;
};

// Binds the target, sets the viewport to its size and binds the program; on scope exit every
// unit it bound is empty, unit 0 active, no program bound and blending off. The framebuffer and
// viewport are left as the pass set them: the next pass sets its own, and the frame gives the
// host's back (FrameGuard), which also sets the raster state every pass relies on.
class PassScope {
public:
    PassScope(ffglex::FFGLShader& program, const RenderTarget& target);
    PassScope(ffglex::FFGLShader& program, const MultiOutputFramebuffer& targets);
    // Into the area's framebuffer (such as the host's), over the area.
    PassScope(ffglex::FFGLShader& program, const Viewport& area);
    // Into the target, or the host's framebuffer over `host` when there is none.
    PassScope(ffglex::FFGLShader& program, const RenderTarget* target, const Viewport& host);
    ~PassScope();
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

    // Binds the texture on the unit and points the sampler at it.
    PassScope& texture(GLuint unit, const char* sampler, GLuint name);
    template <typename... Values>
    PassScope& set(const char* uniform, Values... values) {
        program.Set(uniform, values...);
        return *this;
    }
    // Empties the first `outputs` colour outputs of the framebuffer to transparent black.
    PassScope& clear(int outputs = 1);
    // Draws over this part of the framebuffer only.
    PassScope& narrow(const Viewport& area);
    // Blends the outputs as given until the pass ends.
    PassScope& blend(std::initializer_list<OutputBlending> outputs);
    void draw(ffglex::FFGLScreenQuad& quad) { quad.Draw(); }
    // Draws into another target of the same size with the same program and textures.
    void drawInto(const RenderTarget& target, ffglex::FFGLScreenQuad& quad);

private:
    ffglex::FFGLShader& program;
    std::uint32_t boundUnits = 0;  // bit u: unit u has a texture of this pass
    bool blending = false;
};

}  // namespace fx
