#include "framework/gpu/pass_scope.h"

namespace fx {

PassScope::PassScope(ffglex::FFGLShader& program, const RenderTarget& target)
    : PassScope(program, target.framebuffer(), target.width(), target.height()) {}

PassScope::PassScope(ffglex::FFGLShader& program, const MultiOutputFramebuffer& targets)
    : PassScope(program, targets.framebuffer(), targets.width(), targets.height()) {}

PassScope::PassScope(ffglex::FFGLShader& program, GLuint fbo, int width, int height) : program(program) {
    framebuffer.emplace(fbo, ffglex::ScopedFBOBinding::RB_REVERT);
    glViewport(0, 0, width, height);
    glUseProgram(program.GetGLID());
}

PassScope::PassScope(ffglex::FFGLShader& program, const Viewport& area) : program(program) {
    area.apply();
    glUseProgram(program.GetGLID());
}

PassScope::PassScope(ffglex::FFGLShader& program, const RenderTarget* target, const Viewport& host)
    : program(program) {
    if (target != nullptr) {
        framebuffer.emplace(target->framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        glViewport(0, 0, target->width(), target->height());
    } else {
        host.apply();
    }
    glUseProgram(program.GetGLID());
}

PassScope& PassScope::texture(GLuint unit, const char* sampler, GLuint name) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, name);
    program.Set(sampler, static_cast<int>(unit));
    boundUnits |= 1u << unit;
    return *this;
}

void PassScope::drawInto(const RenderTarget& target, ffglex::FFGLScreenQuad& quad) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    quad.Draw();
}

PassScope::~PassScope() {
    for (GLuint unit = 0; boundUnits >> unit != 0; ++unit) {
        if ((boundUnits >> unit & 1u) == 0)
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
}

}  // namespace fx
