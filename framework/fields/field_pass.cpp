/*
 * Sets up one full-screen draw: the constructors bind the target's framebuffer through a scoped
 * binding that restores the previous one, size the viewport and select the program. texture()
 * records each unit it binds, so the destructor unbinds only those, then leaves unit 0 active and
 * unbinds the program.
 */
#include "framework/fields/field_pass.h"

namespace fx {

FieldPass::FieldPass(ffglex::FFGLShader& program, const RenderTarget& target)
    : FieldPass(program, target.framebuffer(), target.width(), target.height()) {}

FieldPass::FieldPass(ffglex::FFGLShader& program, const MultiOutputFramebuffer& targets)
    : FieldPass(program, targets.framebuffer(), targets.width(), targets.height()) {}

FieldPass::FieldPass(ffglex::FFGLShader& program, GLuint fbo, int width, int height)
    : program(program), framebuffer(fbo, ffglex::ScopedFBOBinding::RB_REVERT) {
    glViewport(0, 0, width, height);
    glUseProgram(program.GetGLID());
}

FieldPass& FieldPass::texture(GLuint unit, const char* sampler, GLuint name) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, name);
    program.Set(sampler, static_cast<int>(unit));
    // The unit must be below kUnits (5), since bound has only that many entries.
    bound[unit] = true;
    return *this;
}

FieldPass::~FieldPass() {
    for (GLuint unit = 0; unit < kUnits; ++unit) {
        if (!bound[unit])
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
}

}  // namespace fx
