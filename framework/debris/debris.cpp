#include "framework/debris/debris.h"

#include <optional>

#include "framework/glsl_constants.h"
#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"

namespace fx {

namespace {

// One stage's text: the version line, the shape prologue for `shape` (or every shape), the pieces.
std::string stageText(std::optional<PieceShape> shape, const DebrisPrograms::Pieces& pieces) {
    return std::string(kGlslVersionLine) + std::string(glslConstants()) + pieceShapePrologue(shape) + joined(pieces);
}

// Starts the build of a full-screen program that draws `shape`, or every shape.
bool startWithShape(ffglex::FFGLShader& program, std::optional<PieceShape> shape,
                    const DebrisPrograms::Pieces& pieces) {
    return program.StartCompile(std::string(shaders::framework_vertex), stageText(shape, pieces));
}

}  // namespace

DebrisPrograms DebrisPrograms::standard() {
    using namespace shaders;
    return {{debris_common, debris_simulation_fragment},
            {debris_common, debris_placement, debris_piece_vertex},
            {debris_common, debris_placement, debris_shapes, debris_pieces, debris_piece_fragment},
            {debris_composition, debris_compose_fragment},
            {debris_common, debris_capture_fragment}};
}

bool Debris::ensurePrograms() {
    if (programs.simulation.IsReady())
        return true;
    if (buildFailed)
        return false;
    if (buildPrograms())
        return true;
    programs = Programs();
    buildFailed = true;
    return false;
}

bool Debris::buildPrograms() {
    // Every shape's drawing with the others, so a change of material builds nothing. All start
    // before any is waited for: a driver that compiles in parallel builds them side by side.
    const std::optional<PieceShape> everyShape;
    bool started = startWithShape(programs.simulation, everyShape, texts.simulation) &&
                   startWithShape(programs.composing, everyShape, texts.composing) &&
                   startWithShape(programs.capturing, everyShape, texts.capture);
    for (int shape = 0; started && shape < kPieceShapeCount; ++shape) {
        const PieceShape drawn = static_cast<PieceShape>(shape);
        started = programs.drawing[shape].StartCompile(stageText(drawn, texts.pieceVertex), stageText(drawn, texts.pieceFragment));
    }
    bool ready = started;
    for (ffglex::FFGLShader* program : {&programs.simulation, &programs.composing, &programs.capturing})
        ready = program->Finish() && ready;
    for (ffglex::FFGLShader& program : programs.drawing) ready = program.Finish() && ready;
    return ready;
}

RenderTarget* Debris::prepare(int workingWidth, int workingHeight, const DebrisFrame& frame, int materialRow) {
    if (workingWidth <= 0 || workingHeight <= 0 || frame.host.width <= 0 || frame.host.height <= 0)
        return nullptr;
    row = materialRow;
    this->frame = frame;
    if (!ensurePrograms() || !TargetPool::shared().acquire(scene, workingWidth, workingHeight) ||
        !layers.ensure(frame.host.width, frame.host.height))
        return nullptr;
    // The state and atlas never change size: a new working size keeps every piece.
    if (!state.exists() && !state.create())
        return nullptr;
    savedWidth = workingWidth;
    savedHeight = workingHeight;
    return scene.target();
}

float Debris::aspect() const {
    return savedHeight > 0 ? static_cast<float>(savedWidth) / static_cast<float>(savedHeight) : 1.7778f;
}

void Debris::present(ffglex::FFGLScreenQuad& quad) {
    const float seed = clock.advance(frame.frameInterval);
    simulate(seed, quad);
    capture(quad);
    state.flip();
    drawPieces();
    compose(quad);
}

void Debris::simulate(float seed, ffglex::FFGLScreenQuad& quad) {
    const Material& material = materialAt(row);
    const bool useMotion = frame.motionField != 0;
    // One draw of the pieces' size writes all four state textures.
    PassScope pass(programs.simulation, state.nextStates());
    pass.texture(0, "fxTex", scene.target()->texture())
        .texture(1, "s0Tex", state.current(0).texture())
        .texture(2, "s1Tex", state.current(1).texture())
        .texture(3, "s2Tex", state.current(2).texture())
        .texture(4, "physTex", frame.physField)
        .texture(5, "fieldTex", frame.maskField)
        .texture(6, "motionTex", useMotion ? frame.motionField : frame.maskField)
        .texture(7, "s3Tex", state.current(3).texture())
        .set("useMotion", useMotion ? 1.0f : 0.0f)
        .set("dt", frame.frameInterval)
        .set("amount", frame.amount)
        .set("inertia", frame.inertia)
        .set("seed", seed)
        .set("aspect", aspect())
        .set("mFloor", frame.ground);
    setMaterialUniforms(programs.simulation, material, frame.collide);
    pass.draw(quad);
}

void Debris::capture(ffglex::FFGLScreenQuad& quad) {
    PassScope(programs.capturing, state.nextAtlas())
        .texture(0, "fxTex", scene.target()->texture())
        .texture(1, "prevAtlas", state.currentAtlas().texture())
        .texture(2, "s0Tex", state.next(0).texture())
        .texture(3, "s2Tex", state.next(2).texture())
        .set("aspect", aspect())
        .draw(quad);
}

void Debris::drawPieces() {
    const Material& material = materialAt(row);
    if (!drawingsWarm)
        warmDrawings(material);
    drawPiecesWith(programs.drawing[static_cast<int>(material.shape)], material, false);
}

void Debris::drawPiecesWith(ffglex::FFGLShader& program, const Material& material, bool onePixel) {
    PassScope pass(program, layers.outputs());
    pass.texture(0, "fxTex", scene.target()->texture())
        .texture(1, "atlasTex", state.currentAtlas().texture())
        .texture(2, "s0Tex", state.current(0).texture())
        .texture(3, "s1Tex", state.current(1).texture())
        .texture(4, "s2Tex", state.current(2).texture())
        .texture(5, "s3Tex", state.current(3).texture())
        .set("lastDt", frame.frameInterval)
        .set("aspect", aspect())
        .set("ptime", clock.seconds());
    setMaterialUniforms(program, material, frame.collide);
    if (onePixel)
        pass.narrow({0, 0, 1, 1});
    else
        pass.clear(DebrisLayers::kLayerCount);
    // Each piece's reach, then each piece's floor shadow.
    layers.draw(pass, 2 * kPieceCount);
}

// A driver may finish a program's code on its first draw (the software renderer does): every
// shape's drawing draws into one pixel of the layers with this frame's state now, where debris
// first starts and before the layers are cleared, so that no later change of material pays for it.
void Debris::warmDrawings(const Material& material) {
    for (ffglex::FFGLShader& program : programs.drawing) drawPiecesWith(program, material, true);
    drawingsWarm = true;
}

// The effect's picture scaled to the output, with the layers over and under it.
void Debris::compose(ffglex::FFGLScreenQuad& quad) {
    PassScope(programs.composing, frame.host)
        .texture(0, "fxTex", scene.target()->texture())
        .texture(1, "frontTex", layers.layer(DebrisLayers::kFront).texture())
        .texture(2, "backTex", layers.layer(DebrisLayers::kBack).texture())
        .texture(3, "glowFrontTex", layers.layer(DebrisLayers::kGlowFrontAndShadow).texture())
        .texture(4, "glowBackTex", layers.layer(DebrisLayers::kGlowBack).texture())
        .set("viewOrigin", static_cast<float>(frame.host.x), static_cast<float>(frame.host.y))
        .draw(quad);
}

}  // namespace fx
