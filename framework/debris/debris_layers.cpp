/*
 * Keeps four output-sized layers behind one shared framebuffer and draws instanced rectangles into
 * them, each layer with its own blend, so every layer accumulates in instance order. ensure
 * rebuilds everything when the size changes and resets to empty on any failure.
 */
#include "framework/debris/debris_layers.h"

#include "ffgl/ex/scoped_bindings.h"

namespace fx {

bool DebrisLayers::ensure(int width, int height) {
    // Only the first target's size is checked, because ensure always makes all four at one size.
    if (exists() && targets[0].hasSize(width, height))
        return true;
    bool made = framebuffer.create();
    for (RenderTarget& target : targets) made = made && target.create(width, height, TargetFormat::RGBA16F);
    made = made && framebuffer.attach({targets[kFront], targets[kBack], targets[kGlowFrontAndShadow], targets[kGlowBack]}) &&
           emptyVertexArray.ensure();
    // A partial build is replaced by default layers, so no half-made set is kept.
    if (!made)
        *this = DebrisLayers();
    return made;
}

void DebrisLayers::draw(PassScope& pass, int rectangles) const {
    // "Over" in front of the body and behind it; added glows, the shadow's alpha the largest.
    pass.blend({{kFront, GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                {kBack, GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                {kGlowFrontAndShadow, GL_FUNC_ADD, GL_MAX, GL_ONE, GL_ONE},
                {kGlowBack, GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE}});
    // No vertex buffer is bound: the vertex stage makes each rectangle's corners from its vertex
    // and instance index.
    const ffglex::ScopedVAOBinding vertexArray(emptyVertexArray.id());
    // Four strip vertices per instance; debris passes 2 * kPieceCount, so reaches draw before
    // shadows.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, rectangles);
}

}  // namespace fx
