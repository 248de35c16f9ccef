/*
 * Implements the RAII binders: each constructor binds at once, and each EndScope undoes the
 * binding at most once, because the active flag is cleared on the first call. An early EndScope
 * followed by the destructor therefore restores only once. Only the framebuffer binder can put
 * back what was bound before; the others reset to 0, or to unit 0.
 */
#include "ffgl/ex/scoped_bindings.h"

namespace ffglex {

ScopedShaderBinding::ScopedShaderBinding(GLuint program) { glUseProgram(program); }

// Once active is false, both a second EndScope and the destructor return without any GL call.
void ScopedShaderBinding::EndScope() {
    if (!active)
        return;
    active = false;
    glUseProgram(0);
}

// The unit is an offset from GL_TEXTURE0, so unit 2 activates GL_TEXTURE2. EndScope returns to
// unit 0, not to whichever unit was active before.
ScopedSamplerActivation::ScopedSamplerActivation(GLuint unit) { glActiveTexture(GL_TEXTURE0 + unit); }

void ScopedSamplerActivation::EndScope() {
    if (!active)
        return;
    active = false;
    glActiveTexture(GL_TEXTURE0);
}

Scoped2DTextureBinding::Scoped2DTextureBinding(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }

void Scoped2DTextureBinding::EndScope() {
    if (!active)
        return;
    active = false;
    glBindTexture(GL_TEXTURE_2D, 0);
}

ScopedVAOBinding::ScopedVAOBinding(GLuint vao) { glBindVertexArray(vao); }

void ScopedVAOBinding::EndScope() {
    if (!active)
        return;
    active = false;
    glBindVertexArray(0);
}

ScopedVBOBinding::ScopedVBOBinding(GLuint buffer) { glBindBuffer(GL_ARRAY_BUFFER, buffer); }

void ScopedVBOBinding::EndScope() {
    if (!active)
        return;
    active = false;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

ScopedFBOBinding::ScopedFBOBinding(GLuint framebuffer, RestoreMode restoreMode) : mode(restoreMode) {
    // Both bindings are read before binding, because binding GL_FRAMEBUFFER replaces the draw and
    // the read target together.
    if (mode == RB_REVERT) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void ScopedFBOBinding::EndScope() {
    if (!active)
        return;
    active = false;
    if (mode == RB_REVERT) {
        // The draw and read targets are restored separately, since the binding found on entry may
        // have used two different framebuffers.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

}  // namespace ffglex
