// The debris pass family: the performer sheds up to 96 pieces of a material that are simulated,
// captured and drawn on the GPU. While it is active the main pass draws into its scene target,
// and its drawing pass writes the host's framebuffer in place of the final blit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/debris/debris_clock.h"
#include "framework/debris/debris_state.h"
#include "framework/debris/material_table.h"
#include "framework/gpu/final_stage.h"
#include "framework/gpu/target_pool.h"
#include "framework/gpu/viewport.h"

namespace fx {

struct Material;

// The fragment texts of the debris programs as GLSL pieces in order, each program without its
// "#version" line and the shape prologue (pieceShapePrologue) in front of it. The pieces are
// not copied: they must outlive the programs' builds.
struct DebrisPrograms {
    using Pieces = std::vector<std::string_view>;
    Pieces simulation;
    Pieces drawing;
    Pieces composing;  // the drawing of tiles without pieces
    Pieces binning;
    Pieces capture;
    // The drawing is built for each shape, with the shape a constant, unless it is generic.
    bool genericDrawing = false;

    static DebrisPrograms standard();
};

// What one frame hands the debris passes.
struct DebrisFrame {
    float frameInterval = 1.0f / 60.0f;
    float amount = 0.0f;   // "Debris"
    float inertia = 1.0f;  // "Inertia"
    float collide = 1.0f;  // "Collide"
    float ground = 1.0f;   // "Ground"
    GLuint maskField = 0;
    GLuint motionField = 0;  // 0 when the effect has no motion field
    GLuint physField = 0;
    Viewport host;  // where the pieces are drawn
};

// Output pixels per side of a binning tile.
inline constexpr int kBinTile = 16;

class Debris : public FinalStage {
public:
    Debris() : Debris(DebrisPrograms::standard()) {}
    explicit Debris(DebrisPrograms texts) : texts(std::move(texts)) {}

    // Makes what the working size, the frame's output and the material row need; the scene
    // target to draw the main pass into, or nullptr when this frame goes without debris.
    RenderTarget* prepare(int workingWidth, int workingHeight, const DebrisFrame& frame, int materialRow);
    RenderTarget* target() override { return scene.target(); }

    // After the main pass has drawn into the scene target: simulation, capture, binning and
    // the drawing into the host's framebuffer, over the frame's host viewport.
    void present(ffglex::FFGLScreenQuad& quad) override;

    void release();

    bool unavailable() const { return buildFailed; }
    bool hasResources() const { return simulation.IsReady() || state.exists() || !scene.empty(); }

    // The states and atlas, for tests that read the pieces.
    const DebrisState& pieces() const { return state; }

private:
    bool ensurePrograms();
    bool buildPrograms();
    // The drawing programs: one per shape, or one for all when the drawing is generic.
    int drawings() const;
    ffglex::FFGLShader& drawingOf(PieceShape shape);
    void releasePrograms();
    void simulate(float seed, ffglex::FFGLScreenQuad& quad);
    void capture(ffglex::FFGLScreenQuad& quad);
    void bin(ffglex::FFGLScreenQuad& quad);
    void draw(ffglex::FFGLScreenQuad& quad);
    // One drawing pass into the host's framebuffer over `area`.
    void drawOver(ffglex::FFGLShader& program, const Viewport& area, const Material& material,
                  ffglex::FFGLScreenQuad& quad);
    void warmDrawings(const Material& material, ffglex::FFGLScreenQuad& quad);
    float aspect() const;

    DebrisPrograms texts;
    ffglex::FFGLShader simulation;
    ffglex::FFGLShader drawing[kPieceShapeCount];
    ffglex::FFGLShader composing;
    ffglex::FFGLShader binning;
    ffglex::FFGLShader capturing;
    int row = 0;  // the material row prepared for
    DebrisFrame frame;  // the frame prepared for
    bool buildFailed = false;  // sticky until the next GL initialisation
    bool drawingsWarm = false;  // every drawing program has drawn once with the frame's state

    DebrisState state;
    PooledTarget scene;
    RenderTarget bins;  // one texel of 96 bits per output tile
    int savedWidth = 0;
    int savedHeight = 0;
    DebrisClock clock;
};

}  // namespace fx
