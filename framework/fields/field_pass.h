// One full-screen draw of a framework program into a render target, or into the two targets
// of a dual-output framebuffer.
#pragma once

#include "ffgl/ex/scoped_bindings.h"
#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/gpu/render_target.h"

namespace fx {

// The texture that passes read as the frame's input, and the part of it that holds the picture.
struct FrameInput {
    GLuint texture = 0;
    float maxU = 1.0f;
    float maxV = 1.0f;
};

// Binds the target (saving the framebuffers), sets the viewport to its size and binds the
// program; on scope exit unbinds every texture it bound, the program, and gives the
// framebuffers back. The viewport is left at the target's size: the frame puts the host's back.
class FieldPass {
public:
    FieldPass(ffglex::FFGLShader& program, const RenderTarget& target);
    FieldPass(ffglex::FFGLShader& program, const MultiOutputFramebuffer& targets);
    ~FieldPass();
    FieldPass(const FieldPass&) = delete;
    FieldPass& operator=(const FieldPass&) = delete;

    // Binds the texture on the unit and points the sampler at it.
    FieldPass& texture(GLuint unit, const char* sampler, GLuint name);
    template <typename... Values>
    FieldPass& set(const char* uniform, Values... values) {
        program.Set(uniform, values...);
        return *this;
    }
    void draw(ffglex::FFGLScreenQuad& quad) { quad.Draw(); }

private:
    FieldPass(ffglex::FFGLShader& program, GLuint fbo, int width, int height);

    static constexpr int kUnits = 5;
    ffglex::FFGLShader& program;
    ffglex::ScopedFBOBinding framebuffer;
    bool bound[kUnits] = {};
};

}  // namespace fx
