// The pieces drawn where they are: four half-float layers of the output size that blending
// accumulates as the pieces are drawn in piece order. Half floats keep the layers within a
// small fraction of a byte of an exact sum, and hold glows brighter than 1.
#pragma once

#include "framework/gpu/pass_scope.h"
#include "framework/gpu/render_target.h"
#include "framework/gpu/vertex_array.h"

namespace fx {

class DebrisLayers {
public:
    // Fragment output and layer: "over" in piece order for the pieces in front of the body and
    // behind it; added glows; the front glow's alpha holds the largest floor shadow.
    enum Layer : int { kFront, kBack, kGlowFrontAndShadow, kGlowBack, kLayerCount };

    // Kept while the size stays; false, leaving none, when they cannot be made.
    bool ensure(int width, int height);
    bool exists() const { return framebuffer.exists(); }

    const MultiOutputFramebuffer& outputs() const { return framebuffer; }
    const RenderTarget& layer(Layer which) const { return targets[which]; }

    // In a pass into outputs() whose program's vertex stage makes `rectangles` instances of a
    // four-corner strip from their index: draws them in order, blending as the layers need.
    void draw(PassScope& pass, int rectangles) const;

private:
    RenderTarget targets[kLayerCount];
    MultiOutputFramebuffer framebuffer;
    VertexArray emptyVertexArray;  // the rectangles make their corners from their index
};

}  // namespace fx
