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
#include "framework/debris/debris_layers.h"
#include "framework/debris/debris_state.h"
#include "framework/debris/material_table.h"
#include "framework/gpu/final_stage.h"
#include "framework/gpu/target_pool.h"
#include "framework/gpu/viewport.h"

namespace fx {

struct Material;

// The texts of the debris programs as GLSL pieces in order, each stage without its "#version"
// line and the shape prologue (pieceShapePrologue) in front of it; all but the pieces' drawing
// use the framework's full-screen vertex stage. The pieces are not copied: they must outlive
// the programs' builds.
struct DebrisPrograms {
    using Pieces = std::vector<std::string_view>;
    Pieces simulation;
    Pieces pieceVertex;  // the pieces' drawing into the layers, built for each shape
    Pieces pieceFragment;
    Pieces composing;
    Pieces capture;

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

class Debris : public FinalStage {
public:
    Debris() : Debris(DebrisPrograms::standard()) {}
    explicit Debris(DebrisPrograms texts) : texts(std::move(texts)) {}

    // Makes what the working size, the frame's output and the material row need; the scene
    // target to draw the main pass into, or nullptr when this frame goes without debris.
    RenderTarget* prepare(int workingWidth, int workingHeight, const DebrisFrame& frame, int materialRow);
    RenderTarget* target() override { return scene.target(); }

    // After the main pass has drawn into the scene target: simulation, capture, the pieces
    // into their layers and the composition into the host's framebuffer, over the frame's host
    // viewport.
    void present(ffglex::FFGLScreenQuad& quad) override;

    // A failed build sticks for the life of the object: until the next GL initialisation.
    bool unavailable() const { return buildFailed; }
    bool hasResources() const {
        return programs.simulation.IsReady() || state.exists() || layers.exists() || !scene.empty();
    }

    // The states, the atlas and the clock, for tests that read the pieces or draw them again.
    const DebrisState& pieces() const { return state; }
    const DebrisClock& debrisClock() const { return clock; }

private:
    bool ensurePrograms();
    bool buildPrograms();
    void simulate(float seed, ffglex::FFGLScreenQuad& quad);
    void capture(ffglex::FFGLScreenQuad& quad);
    void drawPieces();
    // Every piece with `program` into the layers, or into their first pixel only.
    void drawPiecesWith(ffglex::FFGLShader& program, const Material& material, bool onePixel);
    void warmDrawings(const Material& material);
    void compose(ffglex::FFGLScreenQuad& quad);
    float aspect() const;

    struct Programs {
        ffglex::FFGLShader simulation;
        ffglex::FFGLShader drawing[kPieceShapeCount];  // the pieces of each shape into the layers
        ffglex::FFGLShader composing;
        ffglex::FFGLShader capturing;
    };

    DebrisPrograms texts;
    Programs programs;  // all built or none
    int row = 0;  // the material row prepared for
    DebrisFrame frame;  // the frame prepared for
    bool buildFailed = false;
    bool drawingsWarm = false;  // every drawing program has drawn once with the frame's state

    DebrisState state;
    PooledTarget scene;
    DebrisLayers layers;  // of the output size
    int savedWidth = 0;
    int savedHeight = 0;
    DebrisClock clock;
};

}  // namespace fx
