#include "framework/pipeline/inertia_tiles.h"

#include "ffgl/ex/scoped_bindings.h"
#include "framework/fields/field_pass.h"
#include "framework/gpu/framework_program.h"
#include "framework/gpu/scoped_textures.h"
#include "framework/gpu/scoped_viewport.h"

namespace fx {

namespace {

// The wrapper's disc radius, in picture heights.
constexpr float kDiscRadius = 0.04f;

int tilesFor(int pixels) { return (pixels + InertiaTiles::kTilePixels - 1) / InertiaTiles::kTilePixels; }

}  // namespace

bool InertiaTiles::buildProgram() { return buildFrameworkProgram(markProgram, shaders::inertia_tiles_fragment); }

bool InertiaTiles::mark(GLuint physField, const Viewport& area, float aspectYX, ffglex::FFGLScreenQuad& quad) {
    if (!markProgram.IsReady() || area.width <= 0 || area.height <= 0)
        return false;
    const int columns = tilesFor(area.width), rows = tilesFor(area.height);
    if (marks.width() != columns || marks.height() != rows) {
        marks.release();
        if (!marks.create(columns, rows, TargetFormat::RGBA8))
            return false;
    }
    if (emptyVertexArray == 0)
        glGenVertexArrays(1, &emptyVertexArray);
    if (emptyVertexArray == 0)
        return false;

    const ScopedViewport viewport(0, 0, columns, rows);
    FieldPass pass(markProgram, marks);
    pass.texture(0, "physTex", physField)
        .set("tileUV", static_cast<float>(kTilePixels) / static_cast<float>(area.width),
             static_cast<float>(kTilePixels) / static_cast<float>(area.height))
        .set("reachUV", kDiscRadius * aspectYX, kDiscRadius)
        .draw(quad);
    return true;
}

void InertiaTiles::draw(ffglex::FFGLShader& program, bool moving) {
    const ScopedTextures texture{{kUnit, marks.texture()}};
    program.Set("inertiaTileTex", static_cast<int>(kUnit));
    program.Set("tilePixels", static_cast<float>(kTilePixels));
    program.Set("movingTiles", moving ? 1.0f : 0.0f);
    const ffglex::ScopedVAOBinding vertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6 * marks.width() * marks.height());
}

void InertiaTiles::release() {
    markProgram.FreeGLResources();
    marks.release();
    if (emptyVertexArray != 0)
        glDeleteVertexArrays(1, &emptyVertexArray);
    emptyVertexArray = 0;
}

}  // namespace fx
