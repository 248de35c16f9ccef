#include "framework/debris/debris_layers.h"

#include "ffgl/ex/scoped_bindings.h"

namespace fx {

namespace {

// Each layer's blending for one draw; the blending found is put back on every draw buffer.
class ScopedLayerBlending {
public:
    ScopedLayerBlending() {
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equationRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equationAlpha);
        glGetIntegerv(GL_BLEND_SRC_RGB, &sourceRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &destinationRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &sourceAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &destinationAlpha);
        wasOn = glIsEnabled(GL_BLEND) == GL_TRUE;
        glEnable(GL_BLEND);
        for (GLuint over : {DebrisLayers::kFront, DebrisLayers::kBack}) {
            glBlendEquationi(over, GL_FUNC_ADD);
            glBlendFunci(over, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glBlendEquationSeparatei(DebrisLayers::kGlowFrontAndShadow, GL_FUNC_ADD, GL_MAX);
        glBlendFunci(DebrisLayers::kGlowFrontAndShadow, GL_ONE, GL_ONE);
        glBlendEquationi(DebrisLayers::kGlowBack, GL_FUNC_ADD);
        glBlendFunci(DebrisLayers::kGlowBack, GL_ONE, GL_ONE);
    }
    ~ScopedLayerBlending() {
        glBlendEquationSeparate(static_cast<GLenum>(equationRgb), static_cast<GLenum>(equationAlpha));
        glBlendFuncSeparate(static_cast<GLenum>(sourceRgb), static_cast<GLenum>(destinationRgb),
                            static_cast<GLenum>(sourceAlpha), static_cast<GLenum>(destinationAlpha));
        if (!wasOn)
            glDisable(GL_BLEND);
    }
    ScopedLayerBlending(const ScopedLayerBlending&) = delete;
    ScopedLayerBlending& operator=(const ScopedLayerBlending&) = delete;

private:
    GLint equationRgb = GL_FUNC_ADD, equationAlpha = GL_FUNC_ADD;
    GLint sourceRgb = GL_ONE, destinationRgb = GL_ZERO, sourceAlpha = GL_ONE, destinationAlpha = GL_ZERO;
    bool wasOn = false;
};

}  // namespace

bool DebrisLayers::ensure(int width, int height) {
    if (exists() && targets[0].hasSize(width, height))
        return true;
    bool made = framebuffer.create();
    for (RenderTarget& target : targets) made = made && target.create(width, height, TargetFormat::RGBA16F);
    made = made && framebuffer.attach({targets[kFront], targets[kBack], targets[kGlowFrontAndShadow], targets[kGlowBack]}) &&
           emptyVertexArray.ensure();
    if (!made)
        *this = DebrisLayers();
    return made;
}

void DebrisLayers::clear() const {
    ffglex::ScopedFBOBinding framebufferBinding(framebuffer.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
    GLfloat previousColour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previousColour);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(previousColour[0], previousColour[1], previousColour[2], previousColour[3]);
}

void DebrisLayers::draw(int rectangles) const {
    const ScopedLayerBlending blending;
    const ffglex::ScopedVAOBinding vertexArray(emptyVertexArray.id());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, rectangles);
}

}  // namespace fx
