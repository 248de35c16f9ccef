// One pass's GL state: the program, the framebuffer it draws into with that target's viewport,
// and the textures it reads.
#pragma once

#include <cstdint>
#include <optional>

#include "ffgl/ex/scoped_bindings.h"
#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/gpu/render_target.h"
#include "framework/gpu/viewport.h"

namespace fx {

// Binds the target (saving the framebuffers), sets the viewport to its size and binds the
// program; on scope exit every unit it bound is empty, unit 0 active, no program bound and the
// framebuffers found on entry bound again. The viewport is left as the pass set it: the frame
// puts the host's back (FrameGuard).
class PassScope {
public:
    PassScope(ffglex::FFGLShader& program, const RenderTarget& target);
    PassScope(ffglex::FFGLShader& program, const MultiOutputFramebuffer& targets);
    // Into the framebuffer bound on entry (the host's), over `area`.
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
    void draw(ffglex::FFGLScreenQuad& quad) { quad.Draw(); }
    // Draws into another target of the same size with the same program and textures.
    void drawInto(const RenderTarget& target, ffglex::FFGLScreenQuad& quad);

private:
    PassScope(ffglex::FFGLShader& program, GLuint fbo, int width, int height);

    ffglex::FFGLShader& program;
    std::optional<ffglex::ScopedFBOBinding> framebuffer;
    std::uint32_t boundUnits = 0;  // bit u: unit u has a texture of this pass
};

}  // namespace fx
