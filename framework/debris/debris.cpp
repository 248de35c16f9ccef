#include "framework/debris/debris.h"

#include <optional>

#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"

namespace fx {

namespace {

int tilesFor(int pixels) { return (pixels + kBinTile - 1) / kBinTile; }

// Starts the build of a program that draws `shape`, or every shape.
bool startWithShape(ffglex::FFGLShader& program, std::optional<PieceShape> shape,
                    const DebrisPrograms::Pieces& pieces) {
    const std::string header = std::string(kGlslVersionLine) + pieceShapePrologue(shape);
    DebrisPrograms::Pieces parts{header};
    parts.insert(parts.end(), pieces.begin(), pieces.end());
    return startFrameworkProgram(program, parts);
}

}  // namespace

DebrisPrograms DebrisPrograms::standard() {
    using namespace shaders;
    return {{debris_common, debris_simulation_fragment},
            {debris_common, debris_placement, debris_shapes, debris_pieces, debris_draw_fragment},
            {debris_common, debris_placement, debris_shapes, debris_pieces, debris_compose_fragment},
            {debris_common, debris_placement, debris_bin_fragment},
            {debris_common, debris_capture_fragment}};
}

bool Debris::ensurePrograms() {
    if (simulation.IsReady())
        return true;
    if (buildFailed)
        return false;
    if (buildPrograms())
        return true;
    releasePrograms();
    buildFailed = true;
    return false;
}

bool Debris::buildPrograms() {
    // Every shape's drawing with the others, so a change of material builds nothing. All start
    // before any is waited for: a driver that compiles in parallel builds them side by side.
    const std::optional<PieceShape> everyShape;
    bool started = startWithShape(simulation, everyShape, texts.simulation) &&
                   startWithShape(composing, everyShape, texts.composing) &&
                   startWithShape(binning, everyShape, texts.binning) &&
                   startWithShape(capturing, everyShape, texts.capture);
    for (int shape = 0; started && shape < drawings(); ++shape) {
        const std::optional<PieceShape> drawn = texts.genericDrawing ? everyShape : static_cast<PieceShape>(shape);
        started = startWithShape(drawing[shape], drawn, texts.drawing);
    }
    bool ready = started;
    for (ffglex::FFGLShader* program : {&simulation, &composing, &binning, &capturing}) ready = program->Finish() && ready;
    for (int shape = 0; shape < drawings(); ++shape) ready = drawing[shape].Finish() && ready;
    return ready;
}

int Debris::drawings() const { return texts.genericDrawing ? 1 : kPieceShapeCount; }

ffglex::FFGLShader& Debris::drawingOf(PieceShape shape) {
    return drawing[texts.genericDrawing ? 0 : static_cast<int>(shape)];
}

void Debris::releasePrograms() {
    simulation.FreeGLResources();
    for (ffglex::FFGLShader& program : drawing) program.FreeGLResources();
    composing.FreeGLResources();
    binning.FreeGLResources();
    capturing.FreeGLResources();
}

RenderTarget* Debris::prepare(int workingWidth, int workingHeight, const DebrisFrame& frame, int materialRow) {
    const int outputWidth = frame.host.width;
    const int outputHeight = frame.host.height;
    if (workingWidth <= 0 || workingHeight <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return nullptr;
    row = materialRow;
    this->frame = frame;
    if (!ensurePrograms() || !TargetPool::shared().acquire(scene, workingWidth, workingHeight))
        return nullptr;
    // Reach bits below, shadow bits above.
    const int tilesX = tilesFor(outputWidth);
    const int tilesY = tilesFor(outputHeight);
    if (!bins.ensure(tilesX, 2 * tilesY, TargetFormat::RGBA32UI))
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
    bin(quad);
    draw(quad);
}

void Debris::simulate(float seed, ffglex::FFGLScreenQuad& quad) {
    const Material& material = materialAt(row);
    const bool useMotion = frame.motionField != 0;
    // One draw per state texture, each of the pieces' size.
    PassScope pass(simulation, state.next(0));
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
    setMaterialUniforms(simulation, material, frame.collide);
    for (int stage = 0; stage < kStateTextures; ++stage) {
        pass.set("stage", static_cast<float>(stage));
        pass.drawInto(state.next(stage), quad);
    }
}

void Debris::capture(ffglex::FFGLScreenQuad& quad) {
    PassScope(capturing, state.nextAtlas())
        .texture(0, "fxTex", scene.target()->texture())
        .texture(1, "prevAtlas", state.currentAtlas().texture())
        .texture(2, "s0Tex", state.next(0).texture())
        .texture(3, "s2Tex", state.next(2).texture())
        .set("aspect", aspect())
        .draw(quad);
}

void Debris::bin(ffglex::FFGLScreenQuad& quad) {
    const Material& material = materialAt(row);
    PassScope pass(binning, bins);
    pass.texture(0, "s0Tex", state.current(0).texture())
        .texture(1, "s1Tex", state.current(1).texture())
        .texture(2, "s2Tex", state.current(2).texture())
        .texture(3, "s3Tex", state.current(3).texture())
        .set("outputSize", static_cast<float>(frame.host.width), static_cast<float>(frame.host.height))
        .set("tileSize", static_cast<float>(kBinTile))
        .set("tileRows", static_cast<float>(bins.height() / 2))
        .set("aspect", aspect())
        .set("lastDt", frame.frameInterval);
    setMaterialUniforms(binning, material, frame.collide);
    pass.draw(quad);
}

void Debris::draw(ffglex::FFGLScreenQuad& quad) {
    const Material& material = materialAt(row);
    if (!drawingsWarm)
        warmDrawings(material, quad);
    // Every pixel without its pieces first, then the tiles that have pieces over it.
    for (ffglex::FFGLShader* program : {&composing, &drawingOf(material.shape)})
        drawOver(*program, frame.host, material, quad);
}

void Debris::drawOver(ffglex::FFGLShader& program, const Viewport& area, const Material& material,
                      ffglex::FFGLScreenQuad& quad) {
    PassScope pass(program, area);
    pass.texture(0, "fxTex", scene.target()->texture())
        .texture(1, "atlasTex", state.currentAtlas().texture())
        .texture(2, "s0Tex", state.current(0).texture())
        .texture(3, "s1Tex", state.current(1).texture())
        .texture(4, "s2Tex", state.current(2).texture())
        .texture(5, "s3Tex", state.current(3).texture())
        .texture(6, "binTex", bins.texture())
        .set("viewOrigin", static_cast<float>(frame.host.x), static_cast<float>(frame.host.y))
        .set("tileSize", static_cast<float>(kBinTile))
        .set("tileRows", static_cast<float>(bins.height() / 2))
        .set("lastDt", frame.frameInterval)
        .set("aspect", aspect())
        .set("ptime", clock.seconds());
    setMaterialUniforms(program, material, frame.collide);
    pass.draw(quad);
}

// A driver may finish a program's code on its first draw (the software renderer does): every
// shape's drawing draws one pixel with this frame's targets and textures now, where debris first
// starts, so that no later change of material pays for it. The composing pass covers the pixel.
void Debris::warmDrawings(const Material& material, ffglex::FFGLScreenQuad& quad) {
    const Viewport pixel{frame.host.x, frame.host.y, 1, 1};
    for (int shape = 0; shape < drawings(); ++shape) drawOver(drawing[shape], pixel, material, quad);
    drawingsWarm = true;
}

void Debris::release() {
    releasePrograms();
    buildFailed = false;
    drawingsWarm = false;
    state.release();
    bins.release();
    TargetPool::shared().release(scene);
    savedWidth = 0;
    savedHeight = 0;
}

}  // namespace fx
