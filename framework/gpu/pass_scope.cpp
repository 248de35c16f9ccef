/*
 * Runs one pass's GL setup and teardown. Every constructor reduces its target to a Viewport, and
 * the Viewport constructor binds that framebuffer, sets the viewport and uses the program. The
 * chained calls record which texture units they bound and whether blending was turned on. The
 * destructor undoes only those, and leaves the framebuffer and viewport as the pass set them.
 */
#include "framework/gpu/pass_scope.h"

namespace fx {

namespace {

// The whole of a target from the origin. Any type with width(), height() and framebuffer() works,
// such as RenderTarget and MultiOutputFramebuffer.
template <typename Target>
Viewport wholeOf(const Target& target) {
    return {0, 0, target.width(), target.height(), target.framebuffer()};
}

}  // namespace

PassScope::PassScope(ffglex::FFGLShader& program, const RenderTarget& target) : PassScope(program, wholeOf(target)) {}

PassScope::PassScope(ffglex::FFGLShader& program, const MultiOutputFramebuffer& targets)
    : PassScope(program, wholeOf(targets)) {}

// A null target draws over the host's area, such as the frame's last pass.
PassScope::PassScope(ffglex::FFGLShader& program, const RenderTarget* target, const Viewport& host)
    : PassScope(program, target != nullptr ? wholeOf(*target) : host) {}

PassScope::PassScope(ffglex::FFGLShader& program, const Viewport& area) : program(program) {
    glBindFramebuffer(GL_FRAMEBUFFER, area.framebuffer);
    narrow(area);
    glUseProgram(program.GetGLID());
}

PassScope& PassScope::texture(GLuint unit, const char* sampler, GLuint name) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, name);
    program.Set(sampler, static_cast<int>(unit));
    // One bit per unit: binding units 0 and 7 gives 0x81.
    boundUnits |= 1u << unit;
    return *this;
}

PassScope& PassScope::clear(int outputs) {
    // Not glClear: the clear colour stays the host's.
    static constexpr GLfloat kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Each output index gets transparent black: clear(2) empties outputs 0 and 1.
    for (GLint output = 0; output < outputs; ++output) glClearBufferfv(GL_COLOR, output, kTransparent);
    return *this;
}

PassScope& PassScope::narrow(const Viewport& area) {
    glViewport(area.x, area.y, area.width, area.height);
    return *this;
}

PassScope& PassScope::blend(std::initializer_list<OutputBlending> outputs) {
    glEnable(GL_BLEND);
    blending = true;
    for (const OutputBlending& output : outputs) {
        // Per-output calls: outputs not listed keep their previous equations and factors, which
        // FrameGuard restores for all outputs.
        glBlendEquationSeparatei(output.output, output.rgbEquation, output.alphaEquation);
        glBlendFunci(output.output, output.source, output.destination);
    }
    return *this;
}

// Only the framebuffer changes, so the viewport set for the first target must also fit this one.
void PassScope::drawInto(const RenderTarget& target, ffglex::FFGLScreenQuad& quad) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    quad.Draw();
}

PassScope::~PassScope() {
    // Stops once no higher bit is set: 0x81 visits units 0 to 7 and unbinds only 0 and 7.
    for (GLuint unit = 0; boundUnits >> unit != 0; ++unit) {
        if ((boundUnits >> unit & 1u) == 0)
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    // Disabled only when this pass enabled it, since FrameGuard has already turned blending off
    // for the frame.
    if (blending)
        glDisable(GL_BLEND);
}

}  // namespace fx
