#include "framework/debris/debris.h"

#include "ffgl/ex/scoped_bindings.h"
#include "framework/debris/material_table.h"
#include "framework/gpu/framework_program.h"
#include "framework/gpu/scoped_textures.h"
#include "framework/gpu/scoped_viewport.h"

namespace fx {

namespace {

int tilesFor(int pixels) { return (pixels + kBinTile - 1) / kBinTile; }

// Starts the build with pieceShape a constant, or the material's shape uniform.
bool startWithShape(ffglex::FFGLShader& program, const std::string& shape, const DebrisPrograms::Pieces& pieces) {
    const std::string header = std::string(kGlslVersionLine) + "#define pieceShape " + shape + "\n";
    DebrisPrograms::Pieces parts{header};
    parts.insert(parts.end(), pieces.begin(), pieces.end());
    return startFrameworkProgram(program, parts);
}

}  // namespace

DebrisPrograms DebrisPrograms::standard() {
    using namespace shaders;
    return {{debris_common, debris_simulation_fragment},
            {debris_common, debris_placement, debris_pieces, debris_draw_fragment},
            {debris_common, debris_placement, debris_pieces, debris_compose_fragment},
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
    const std::string generic = "mShape";
    bool started = startWithShape(simulation, generic, texts.simulation) &&
                   startWithShape(composing, generic, texts.composing) &&
                   startWithShape(binning, generic, texts.binning) &&
                   startWithShape(capturing, generic, texts.capture);
    for (int shape = 0; started && shape < drawings(); ++shape)
        started = startWithShape(drawing[shape], texts.genericDrawing ? generic : std::to_string(shape), texts.drawing);
    bool ready = started;
    for (ffglex::FFGLShader* program : {&simulation, &composing, &binning, &capturing}) ready = program->Finish() && ready;
    for (int shape = 0; shape < drawings(); ++shape) ready = drawing[shape].Finish() && ready;
    return ready;
}

int Debris::drawings() const { return texts.genericDrawing ? 1 : kShapes; }

ffglex::FFGLShader& Debris::drawingOf(int shape) { return drawing[texts.genericDrawing ? 0 : shape]; }

void Debris::releasePrograms() {
    simulation.FreeGLResources();
    for (ffglex::FFGLShader& program : drawing) program.FreeGLResources();
    composing.FreeGLResources();
    binning.FreeGLResources();
    capturing.FreeGLResources();
}

RenderTarget* Debris::prepare(int workingWidth, int workingHeight, int outputWidth, int outputHeight,
                              int materialRow) {
    if (workingWidth <= 0 || workingHeight <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return nullptr;
    row = materialRow;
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

void Debris::run(const DebrisFrame& frame, ffglex::FFGLScreenQuad& quad) {
    const float seed = clock.advance(frame.frameInterval);
    simulate(frame, seed, quad);
    capture(quad);
    state.flip();
    bin(frame, quad);
    draw(frame, quad);
}

void Debris::simulate(const DebrisFrame& frame, float seed, ffglex::FFGLScreenQuad& quad) {
    const Material& material = materialAt(row);
    const bool useMotion = frame.motionField != 0;
    ScopedViewport viewport(0, 0, kPieceCount, 1);
    ffglex::ScopedShaderBinding program(simulation.GetGLID());
    ScopedTextures textures{{0, scene.target()->texture()},
                            {1, state.current(0).texture()},
                            {2, state.current(1).texture()},
                            {3, state.current(2).texture()},
                            {4, frame.physField},
                            {5, frame.maskField},
                            {6, useMotion ? frame.motionField : frame.maskField},
                            {7, state.current(3).texture()}};
    const char* samplers[] = {"fxTex", "s0Tex", "s1Tex", "s2Tex", "physTex", "fieldTex", "motionTex", "s3Tex"};
    for (int unit = 0; unit < 8; ++unit) simulation.Set(samplers[unit], unit);
    simulation.Set("useMotion", useMotion ? 1.0f : 0.0f);
    simulation.Set("dt", frame.frameInterval);
    simulation.Set("amount", frame.amount);
    simulation.Set("inertia", frame.inertia);
    simulation.Set("seed", seed);
    simulation.Set("aspect", aspect());
    simulation.Set("mFloor", frame.ground);
    setMaterialUniforms(simulation, material, frame.collide);
    for (int stage = 0; stage < kStateTextures; ++stage) {
        ffglex::ScopedFBOBinding target(state.next(stage).framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        simulation.Set("stage", static_cast<float>(stage));
        quad.Draw();
    }
}

void Debris::capture(ffglex::FFGLScreenQuad& quad) {
    ScopedViewport viewport(0, 0, kAtlasWidth, kAtlasHeight);
    ffglex::ScopedFBOBinding target(state.nextAtlas().framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
    ffglex::ScopedShaderBinding program(capturing.GetGLID());
    ScopedTextures textures{{0, scene.target()->texture()},
                            {1, state.currentAtlas().texture()},
                            {2, state.next(0).texture()},
                            {3, state.next(2).texture()}};
    capturing.Set("fxTex", 0);
    capturing.Set("prevAtlas", 1);
    capturing.Set("s0Tex", 2);
    capturing.Set("s2Tex", 3);
    capturing.Set("aspect", aspect());
    quad.Draw();
}

void Debris::bin(const DebrisFrame& frame, ffglex::FFGLScreenQuad& quad) {
    const Material& material = materialAt(row);
    ScopedViewport viewport(0, 0, bins.width(), bins.height());
    ffglex::ScopedFBOBinding target(bins.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
    ffglex::ScopedShaderBinding program(binning.GetGLID());
    ScopedTextures textures{{0, state.current(0).texture()},
                            {1, state.current(1).texture()},
                            {2, state.current(2).texture()},
                            {3, state.current(3).texture()}};
    binning.Set("s0Tex", 0);
    binning.Set("s1Tex", 1);
    binning.Set("s2Tex", 2);
    binning.Set("s3Tex", 3);
    binning.Set("outputSize", static_cast<float>(frame.host.width), static_cast<float>(frame.host.height));
    binning.Set("tileSize", static_cast<float>(kBinTile));
    binning.Set("tileRows", static_cast<float>(bins.height() / 2));
    binning.Set("aspect", aspect());
    binning.Set("lastDt", frame.frameInterval);
    setMaterialUniforms(binning, material, frame.collide);
    quad.Draw();
}

void Debris::draw(const DebrisFrame& frame, ffglex::FFGLScreenQuad& quad) {
    const Material& material = materialAt(row);
    frame.host.apply();
    ScopedTextures textures{{0, scene.target()->texture()},
                            {1, state.currentAtlas().texture()},
                            {2, state.current(0).texture()},
                            {3, state.current(1).texture()},
                            {4, state.current(2).texture()},
                            {5, state.current(3).texture()},
                            {6, bins.texture()}};
    // Every pixel without its pieces first, then the tiles that have pieces over it.
    for (ffglex::FFGLShader* program : {&composing, &drawingOf(material.shape)}) {
        ffglex::ScopedShaderBinding binding(program->GetGLID());
        const char* samplers[] = {"fxTex", "atlasTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "binTex"};
        for (int unit = 0; unit < 7; ++unit) program->Set(samplers[unit], unit);
        program->Set("viewOrigin", static_cast<float>(frame.host.x), static_cast<float>(frame.host.y));
        program->Set("tileSize", static_cast<float>(kBinTile));
        program->Set("tileRows", static_cast<float>(bins.height() / 2));
        program->Set("lastDt", frame.frameInterval);
        program->Set("aspect", aspect());
        program->Set("ptime", clock.seconds());
        setMaterialUniforms(*program, material, frame.collide);
        quad.Draw();
    }
}

void Debris::release() {
    releasePrograms();
    buildFailed = false;
    state.release();
    bins.release();
    TargetPool::shared().release(scene);
    savedWidth = 0;
    savedHeight = 0;
}

}  // namespace fx
