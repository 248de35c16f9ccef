// The main pass cut into square tiles so that only the tiles where the generic inertia can move
// the picture pay for reading its displacement: two small passes mark those tiles from the field
// the main program reads (the largest displacement in each block of field texels first, then
// each tile from the blocks its pixels' reads can meet), then the main pass draws the moving
// tiles with the inertia block and the still ones without it. The marks stay on the GPU; the
// tile draws read them in their vertex stage.
#pragma once

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/gpu/pass_scope.h"
#include "framework/gpu/render_target.h"
#include "framework/gpu/vertex_array.h"
#include "framework/gpu/viewport.h"

namespace fx {

class InertiaTiles {
public:
    static constexpr int kTilePixels = 64;
    // A block's side in field texels: a tile's footprint rounds outwards to blocks.
    static constexpr int kBlockTexels = 4;

    bool buildProgram();
    // Whether an area of width x height can be drawn in tiles.
    bool canDraw(int width, int height) const;

    // Marks the tiles of a draw of `area`'s size for a main program that runs the low-pass disc
    // over the physics field per pixel; `aspectYX` is the resolution.y / resolution.x that its
    // disc uses. False when the marks cannot be made, or the area is smaller than a tile, or the
    // driver's points do not reach a tile's size: the frame draws the full-screen quad instead.
    bool markForDisc(const RenderTarget& physField, const Viewport& area, float aspectYX,
                     ffglex::FFGLScreenQuad& quad);
    // The same for a main program that reads the pre-filtered inertia field once at its pixel.
    bool markForPrefiltered(const RenderTarget& inertiaField, const Viewport& area, ffglex::FFGLScreenQuad& quad);

    // Draws the moving or the still tiles in the main pass's scope, whose program has the tile
    // vertex stage and the frame's uniforms, in a frame that sizes points (FrameGuard::Uses). The still tiles go first: a moving tile at the
    // view's far edge may cover part of the still tile before it.
    void draw(PassScope& pass, bool moving);

    // One texel per tile, row 0 at the bottom: red 1 for a moving tile, 0 for a still one.
    const RenderTarget& tileMarks() const { return marks; }

private:
    // `displacementInRG`: where `field` holds the displacement (else in ba); `taps`: how many of
    // the wrapper's disc taps read it, made round with `aspectYX`.
    bool mark(const RenderTarget& field, bool displacementInRG, int taps, float aspectYX, const Viewport& area,
              ffglex::FFGLScreenQuad& quad);

    ffglex::FFGLShader blockProgram;
    ffglex::FFGLShader markProgram;
    RenderTarget blocks;  // one texel per block of field texels: its largest displacement length
    RenderTarget marks;   // one texel per tile
    VertexArray emptyVertexArray;  // the tile draws make their vertices from their index
    bool pointsReachTile = false;  // the driver draws points a tile wide
};

}  // namespace fx
