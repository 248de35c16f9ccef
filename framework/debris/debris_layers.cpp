#include "framework/debris/debris_layers.h"

#include "ffgl/ex/scoped_bindings.h"

namespace fx {

bool DebrisLayers::ensure(int width, int height) {
    if (exists() && targets[0].hasSize(width, height))
        return true;
    release();
    bool made = framebuffer.create();
    for (RenderTarget& target : targets) made = made && target.create(width, height, TargetFormat::RGBA16F);
    made = made && framebuffer.attach({targets[kFront], targets[kBack], targets[kGlowFrontAndShadow], targets[kGlowBack]});
    if (made && emptyVertexArray == 0)
        glGenVertexArrays(1, &emptyVertexArray);
    if (!made || emptyVertexArray == 0) {
        release();
        return false;
    }
    return true;
}

void DebrisLayers::release() {
    framebuffer.release();
    for (RenderTarget& target : targets) target.release();
    if (emptyVertexArray != 0)
        glDeleteVertexArrays(1, &emptyVertexArray);
    emptyVertexArray = 0;
}

void DebrisLayers::draw(PassScope& pass, int rectangles) const {
    // "Over" in front of the body and behind it; added glows, the shadow's alpha the largest.
    pass.blend({{kFront, GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                {kBack, GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                {kGlowFrontAndShadow, GL_FUNC_ADD, GL_MAX, GL_ONE, GL_ONE},
                {kGlowBack, GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE}});
    const ffglex::ScopedVAOBinding vertexArray(emptyVertexArray);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, rectangles);
}

}  // namespace fx
