/*
 * Marks the screen tiles that inertia touches so the main pass can draw one point per tile.
 * buildProgram must run first on a current context. It compiles the block and mark programs and
 * records whether points can be a tile wide. mark runs two passes. The block pass reduces the
 * displacement field into an RGBA32F grid of kBlockTexels-sized blocks. The mark pass reads that
 * grid and writes one RGBA8 texel per kTilePixels tile of the area. draw then binds the marks to
 * the caller's pass and issues one point per tile. mark and draw share the marks target and the
 * empty vertex array.
 */
#include "framework/pipeline/inertia_tiles.h"

#include "ffgl/ex/scoped_bindings.h"
#include "framework/glsl_constants.h"
#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"
#include "framework/program_assembly.h"
#include "framework/gpu/texture_units.h"

namespace fx {

namespace {

// The wrapper's single read of the pre-filtered field (else its disc's kInertiaDiscTaps).
constexpr int kPrefilteredTaps = 1;

// Ceiling division: a size one pixel past a whole number of tiles (or texels past a whole number
// of blocks) gets one more.
int tilesFor(int pixels) { return (pixels + InertiaTiles::kTilePixels - 1) / InertiaTiles::kTilePixels; }
int blocksFor(int texels) { return (texels + InertiaTiles::kBlockTexels - 1) / InertiaTiles::kBlockTexels; }

// Whether the driver draws points a tile wide: a conforming driver may offer size 1 only. The
// aliased range is no core-profile query: a strict driver answers it with GL_INVALID_ENUM.
bool pointsReachTiles() {
    GLfloat range[2] = {0.0f, 0.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    return range[1] >= static_cast<GLfloat>(InertiaTiles::kTilePixels);
}

}  // namespace

bool InertiaTiles::buildProgram() {
    // Queried here because a GL context is current while building.
    pointsReachTile = pointsReachTiles();
    return buildFrameworkProgram(blockProgram, shaders::inertia_blocks_fragment) &&
           buildFrameworkProgram(markProgram, programText(shaders::programs::inertia_marks()));
}

bool InertiaTiles::canDraw(int width, int height) const {
    return blockProgram.IsReady() && markProgram.IsReady() && pointsReachTile && width >= kTilePixels &&
           height >= kTilePixels;
}

bool InertiaTiles::markForDisc(const RenderTarget& physField, const Viewport& area, float aspectYX,
                               ffglex::FFGLScreenQuad& quad) {
    // The physics field is sampled with the full disc of taps and the given aspect; the
    // pre-filtered inertia field needs a single read and aspect 1.
    return mark(physField, false, kInertiaDiscTaps, aspectYX, area, quad);
}

bool InertiaTiles::markForPrefiltered(const RenderTarget& inertiaField, const Viewport& area,
                                      ffglex::FFGLScreenQuad& quad) {
    return mark(inertiaField, true, kPrefilteredTaps, 1.0f, area, quad);
}

bool InertiaTiles::mark(const RenderTarget& field, bool displacementInRG, int taps, float aspectYX,
                        const Viewport& area, ffglex::FFGLScreenQuad& quad) {
    // A false return leaves the marks as they were; the caller must not draw them.
    if (!canDraw(area.width, area.height) || !field.exists())
        return false;
    // The blocks follow the field's size and the marks follow the output area's, so one mark texel
    // stands for one screen tile.
    if (!blocks.ensure(blocksFor(field.width()), blocksFor(field.height()), TargetFormat::RGBA32F) ||
        !marks.ensure(tilesFor(area.width), tilesFor(area.height), TargetFormat::RGBA8))
        return false;
    if (!emptyVertexArray.ensure())
        return false;

    // The block pass runs first because the mark pass samples its result.
    PassScope(blockProgram, blocks)
        .texture(0, "displacementTex", field.texture())
        .set("displacementInRG", displacementInRG ? 1 : 0)
        .set("blockTexels", kBlockTexels)
        .draw(quad);
    PassScope(markProgram, marks)
        .texture(0, "blockTex", blocks.texture())
        .set("blockTexels", kBlockTexels)
        .set("fieldSize", static_cast<float>(field.width()), static_cast<float>(field.height()))
        .set("tileUV", static_cast<float>(kTilePixels) / static_cast<float>(area.width),
             static_cast<float>(kTilePixels) / static_cast<float>(area.height))
        .set("taps", taps)
        .set("aspectYX", aspectYX)
        .draw(quad);
    return true;
}

void InertiaTiles::draw(PassScope& pass, bool moving) {
    pass.texture(units::kTileMarks, "inertiaTileTex", marks.texture())
        .set("tilePixels", static_cast<float>(kTilePixels))
        .set("movingTiles", moving ? 1.0f : 0.0f);
    // The points have no attributes, but core profiles still need some vertex array bound to draw.
    const ffglex::ScopedVAOBinding vertexArray(emptyVertexArray.id());
    // Draws one point per mark texel, that is per tile; a point covers a whole tile only when the
    // driver's point size range reaches kTilePixels, which canDraw checks.
    glDrawArrays(GL_POINTS, 0, marks.width() * marks.height());
}

}  // namespace fx
