/*
 * Builds the debris pass family on a real GL context around synthetic inputs and reads its results
 * back for the tests. The constructor makes a screen quad, an output-sized host framebuffer and
 * default fields. prepare is called first, since it returns the scene target that setScene writes
 * and that run checks every later prepare against. Pieces go in as one texel per piece across the
 * state textures and come back out the same way. referenceOutput redraws the current state with a
 * single shader that loops over every piece at every pixel, for comparison with what run drew.
 */
#include "debris_rig.h"

#include <string>

#include "framework/glsl_constants.h"
#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"

namespace fx::debristest {

using reference::library::Vec4;

namespace {

// Every piece for every pixel, in piece order, each skipped only where the reach test says.
const char kReferenceMain[] =
    "out vec4 fragColor;\n"
    "void main()\n"
    "{\n"
    "\tbeginPixel();\n"
    "\tfor( int i = 0; i < 96; ++i )\n"
    "\t\taddPiece( i, false );\n"
    "\tfragColor = composeLayers( texture( fxTex, uv ), frontAcc, backAcc, glowF, glowB, floorShadow );\n"
    "}\n";

}  // namespace

// Samples f at the centre of each of 64 x 64 texels, row y = 0 first, so texel (x, y) holds f((x +
// 0.5) / 64, (y + 0.5) / 64); texel 0 gets f(1/128, 1/128).
void makeField(gltest::DataTexture& texture, const std::function<Vec4(float, float)>& f) {
    constexpr int kSide = 64;
    std::vector<Vec4> texels;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) texels.push_back(f((x + 0.5f) / kSide, (y + 0.5f) / kSide));
    EXPECT_TRUE(texture.create(kSide, kSide, texels, gltest::Filter::Linear));
}

// Delegates with the output size equal to the working size.
DebrisRig::DebrisRig(int width, int height, DebrisPrograms programs)
    : DebrisRig(width, height, width, height, std::move(programs)) {}

DebrisRig::DebrisRig(int workingWidth, int workingHeight, int outputWidth, int outputHeight, DebrisPrograms programs)
    : debris(std::move(programs)),
      width(workingWidth),
      height(workingHeight),
      outputWidth(outputWidth),
      outputHeight(outputHeight) {
    // The quad and host framebuffer are made here, and setField({}) fills both field textures from
    // a default Field, so run always has fields to bind.
    EXPECT_TRUE(quad.Initialise());
    std::string error;
    host = player::HostFramebuffer::create(outputWidth, outputHeight, error);
    EXPECT_NE(host, nullptr) << error;
    setField({});
}

DebrisRig::~DebrisRig() {
    mask.release();
    phys.release();
}

// Binds the host framebuffer and prepares material row 0 over the whole output. The returned scene
// target is kept, because setScene writes into it and run checks that later prepares hand back the
// same one.
bool DebrisRig::prepare(std::array<float, 4> colour) {
    host->bind();
    DebrisFrame frame;
    frame.host = {0, 0, outputWidth, outputHeight, host->id()};
    scene = debris.prepare(width, height, frame, 0);
    if (scene == nullptr) return false;
    scene->clear(colour[0], colour[1], colour[2], colour[3]);
    return true;
}

// Overwrites the whole scene texture; the data must be exactly width x height RGBA8 texels of the
// working size, or the test fails here.
void DebrisRig::setScene(const std::vector<uint8_t>& rgba) {
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
    ffglex::Scoped2DTextureBinding binding(scene->texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// The mask field packs coverage, small blur and wide blur into RGB. The physics field is uniform,
// with every texel holding the body velocity.
void DebrisRig::setField(const reference::debris::Field& field) {
    makeField(mask, [&](float u, float v) {
        return Vec4{field.coverage(u, v), field.smallBlur(u, v), field.wideBlur(u, v), 0.0f};
    });
    makeField(phys, [&](float, float) { return Vec4{field.bodyVx, field.bodyVy, 0.0f, 0.0f}; });
}

// Each piece is one texel at x = index, y = 0 in every state texture, with four floats per
// texture, in the same order allPieces reads them back.
void DebrisRig::setPiece(int index, const Piece& p) {
    const float values[4][4] = {{p.x, p.y, p.vx, p.vy},
                                {p.life, p.grav, p.ang, p.spin},
                                {p.size, p.seed, p.spawned, p.lifeS},
                                {p.z, p.vz, p.tilt, p.tspd}};
    for (int k = 0; k < kStateTextures; ++k) {
        ffglex::Scoped2DTextureBinding binding(debris.pieces().current(k).texture());
        glTexSubImage2D(GL_TEXTURE_2D, 0, index, 0, 1, 1, GL_RGBA, GL_FLOAT, values[k]);
    }
}

void DebrisRig::fillAtlas(std::array<float, 4> colour) const {
    debris.pieces().currentAtlas().clear(colour[0], colour[1], colour[2], colour[3]);
}

std::vector<Piece> DebrisRig::allPieces() const {
    std::vector<std::array<float, 4 * kPieceCount>> rows(kStateTextures);
    for (int k = 0; k < kStateTextures; ++k) {
        // Reads the single row of kPieceCount texels from each state texture through its
        // framebuffer; RB_REVERT restores the previous framebuffer binding afterwards.
        ffglex::ScopedFBOBinding binding(debris.pieces().current(k).framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        glReadPixels(0, 0, kPieceCount, 1, GL_RGBA, GL_FLOAT, rows[k].data());
    }
    std::vector<Piece> pieces(kPieceCount);
    for (int i = 0; i < kPieceCount; ++i) {
        float* fields[4][4] = {{&pieces[i].x, &pieces[i].y, &pieces[i].vx, &pieces[i].vy},
                               {&pieces[i].life, &pieces[i].grav, &pieces[i].ang, &pieces[i].spin},
                               {&pieces[i].size, &pieces[i].seed, &pieces[i].spawned, &pieces[i].lifeS},
                               {&pieces[i].z, &pieces[i].vz, &pieces[i].tilt, &pieces[i].tspd}};
        for (int k = 0; k < kStateTextures; ++k)
            for (int c = 0; c < 4; ++c) *fields[k][c] = rows[k][i * 4 + c];
    }
    return pieces;
}

Piece DebrisRig::piece(int index) const { return allPieces()[index]; }

// Fills in the rig's field textures and host viewport, so callers set only the frame's own values,
// then prepares and presents into the host framebuffer.
void DebrisRig::run(DebrisFrame frame, int materialRow) {
    frame.maskField = mask.name();
    frame.physField = phys.name();
    frame.host = {0, 0, outputWidth, outputHeight, host->id()};
    host->bind();
    // The scene target must not change between frames of one working size, so a prepare that
    // returns another target, or none, fails the test.
    ASSERT_EQ(debris.prepare(width, height, frame, materialRow), scene);
    debris.present(quad);
}

}  // namespace fx::debristest

namespace fx::debristest {

player::Image DebrisRig::referenceOutput(const DebrisFrame& frame, int materialRow) {
    using namespace shaders;
    // The reference shader and its own host framebuffer are made on first use and reused
    // afterwards. The pass samples the current state textures and atlas as the last run left them,
    // with the same frame interval and debris clock.
    if (!reference.IsReady()) {
        // Built for every shape, with the shape a uniform: the drawing compared is built for one.
        const std::string fragment = std::string(kGlslVersionLine) + std::string(glslConstants()) +
                                     pieceShapePrologue(std::nullopt) +
                                     joined({debris_common, debris_placement, debris_shapes, debris_pieces,
                                             debris_composition, kReferenceMain});
        EXPECT_TRUE(reference.Compile(std::string(framework_vertex), fragment));
        std::string error;
        referenceHost = player::HostFramebuffer::create(outputWidth, outputHeight, error);
        EXPECT_NE(referenceHost, nullptr) << error;
    }
    referenceHost->bind();
    {
        PassScope pass(reference, Viewport{0, 0, outputWidth, outputHeight, referenceHost->id()});
        pass.texture(0, "fxTex", debris.target()->texture())
            .texture(1, "atlasTex", debris.pieces().currentAtlas().texture())
            .texture(2, "s0Tex", debris.pieces().current(0).texture())
            .texture(3, "s1Tex", debris.pieces().current(1).texture())
            .texture(4, "s2Tex", debris.pieces().current(2).texture())
            .texture(5, "s3Tex", debris.pieces().current(3).texture())
            .set("lastDt", frame.frameInterval)
            .set("aspect", static_cast<float>(width) / static_cast<float>(height))
            .set("ptime", debris.debrisClock().seconds());
        // Material uniforms come from the same row and collide value the frame used.
        setMaterialUniforms(reference, materialAt(materialRow), frame.collide);
        pass.draw(quad);
    }
    return referenceHost->read();
}

}  // namespace fx::debristest
