/*
 * Effect base for the family. setupEffect adds the framework's parameters, display names and
 * settings lookup, and installs the general main program; MakeInstanceGL builds each context's GL
 * state and sets how main-program variants compile. Init builds the helper programs ahead of time.
 * Each Render takes the settings and frame record, runs the helper fields, picks a final stage,
 * and draws the main pass either over the full quad or in still-then-moving tiles. Settings are
 * reread only when the kit's frame-values version changes.
 */
#include "framework/fx_base.h"

#include <algorithm>
#include <utility>

#include "framework/debris/material_table.h"
#include "framework/pipeline/frame_geometry.h"
#include "framework/pipeline/main_pass.h"
#include "framework/gpu/frame_guard.h"
#include "framework/program_assembly.h"
#include "shaders/shader_texts.h"

namespace {

// The host's first input, or nullptr when it sent none a pass could read.
const FFGLTextureStruct* firstInputTexture(const ProcessOpenGLStruct* pGL) {
    // If the count, the array or the first texture is missing, Render fails the frame instead of
    // sampling nothing.
    if (pGL == nullptr || pGL->numInputTextures == 0 || pGL->inputTextures == nullptr)
        return nullptr;
    const FFGLTextureStruct* input = pGL->inputTextures[0];
    // frameInputOf divides by the hardware sizes, and a zero handle names no texture, so both are
    // rejected here.
    if (input == nullptr || input->Handle == 0 || input->Width == 0 || input->Height == 0 ||
        input->HardwareWidth == 0 || input->HardwareHeight == 0)
        return nullptr;
    return input;
}

fx::FrameInput frameInputOf(const FFGLTextureStruct& input) {
    // These are the used fractions of the hardware texture. Example: 1280 used of 2048 gives
    // 0.625, so passes sample only the image area.
    return {input.Handle, static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth),
            static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight)};
}

}  // namespace

FXBase::FXBase() {
    SetMinInputs(1);
    SetMaxInputs(1);
}

void FXBase::setupEffect(const std::string& fragmentCode, bool make3D, BodyMotion bodyMotion, int autoMaterialRow,
                         int defaultMaskScope) {
    // The clamp keeps Auto pointing at a real table row; for example, -1 becomes 0.
    this->autoMaterialRow = std::clamp(autoMaterialRow, 0, fx::kMaterialCount - 1);

    // This has to run after the effect has registered its own parameters: an effect that owns
    // Motion_Sens turns off the framework's motion group and motion field.
    motionRevealEnabled = GetParam(fx::kMotionSensName) == nullptr;
    motionFieldEnabled = motionRevealEnabled;
    genericInertia = bodyMotion == BodyMotion::PictureRidesBody;
    effectCode = fragmentCode;
    addParams(fx::frameworkParams({motionRevealEnabled, make3D}, defaultMaskScope));

    // Display names and the settings lookup come after addParams so that they also cover the
    // framework's own parameters.
    for (unsigned i = 0; i < GetNumParams(); ++i) SetParamDisplayName(i, fx::displayNameOf(GetParamInfo(i)->name));
    settingsReader.find(*this, motionRevealEnabled, this->autoMaterialRow);

    // These are the blocks the effect can use at all. The program given to SetFragmentShader is
    // assembled with all of them.
    allBlocks = fx::ProgramFlags{genericInertia, make3D, motionRevealEnabled};
    SetFragmentShader(fx::assembleEffectProgram(fragmentCode, allBlocks));
}

std::unique_ptr<ffglqs::InstanceGL> FXBase::MakeInstanceGL() const {
    auto made = std::make_unique<FrameworkGL>();
    // The fields get the same motion and inertia choices that setupEffect fixed.
    made->fields.enable({motionFieldEnabled, genericInertia});
    made->mainVariants.configure(allBlocks, [this](ffglex::FFGLShader& program, const fx::ProgramFlags& blocks,
                                                   fx::MainGeometry geometry) {
        // Tiled variants need the tile vertex program, while the others use the kit's vertex
        // shader. Every variant's assembled text goes through ComposeFragmentSource.
        const std::string vertex =
            geometry == fx::MainGeometry::Tiles ? std::string(fx::shaders::inertia_tiles_vertex) : GetVertexShader();
        return program.StartCompile(vertex, ComposeFragmentSource(fx::assembleEffectProgram(effectCode, blocks)));
    });
    return made;
}

void FXBase::addParams(fx::ParamList params) {
    for (auto& param : params) AddParam(std::move(param));
}

void FXBase::takeSettings() {
    // frameValuesRead starts at ~0u, so the first call always reads. Later calls skip the copy and
    // the parse until the version changes.
    if (frameValuesRead == GetFrameValuesVersion())
        return;
    frame.values = GetFrameValues();
    frame.settings = settingsReader.read(frame.values);
    frameValuesRead = GetFrameValuesVersion();
}

void FXBase::takeFrame(const fx::Viewport& host) {
    takeSettings();
    frame.viewport = host;
    // The geometry is rebuilt every frame, even with cached settings, because it also depends on
    // the host's current size.
    frame.geometry = fx::frameGeometry(host.width, host.height, frame.settings.renderScale, genericInertia);
    frame.fieldHeight = fx::fieldHeight(host.width, host.height);
    frame.clock = GetFrameClock().reading();
    frame.beatClock = beatClock.advance(frame.clock.barPhase);
}

FFResult FXBase::Init() {
    FrameworkGL& gl = gpu();
    // Every program a parameter change can call for is built here, or where the driver compiles
    // in parallel; debris builds its own when it first becomes active.
    if (!gl.fields.buildPrograms() || (genericInertia && !gl.inertiaTiles.buildProgram()) ||
        !gl.scaledOutput.buildProgram())
        return FF_FAIL;
    // Settings must be current so the prepared variant matches the blocks the first frame will ask
    // for.
    takeSettings();
    // Before any frame, the viewport the host instantiated with is the one frames will have.
    const FFGLViewportStruct& stored = GetViewport();
    // Whether to draw in tiles is decided here from the stored viewport; each frame decides it
    // again from the host's viewport.
    gl.mainVariants.prepare(frame.settings.acting,
                            drawsInTiles(static_cast<int>(stored.width), static_cast<int>(stored.height)));
    return FF_SUCCESS;
}

bool FXBase::drawsInTiles(int width, int height) const {
    return genericInertia && gpu().inertiaTiles.canDraw(width, height);
}

ffglex::FFGLShader& FXBase::ChooseFrameProgram() {
    return gpu().mainVariants.choose(frame.settings.acting, GetShader(),
                                     drawsInTiles(frame.viewport.width, frame.viewport.height));
}

std::optional<fx::TiledPrograms> FXBase::ChooseTilePrograms() {
    return gpu().mainVariants.chooseTiled(frame.settings.acting);
}

FFResult FXBase::Render(ProcessOpenGLStruct* pGL) {
    const FFGLTextureStruct* hostInput = firstInputTexture(pGL);
    if (hostInput == nullptr)
        return FF_FAIL;
    fx::HelperFields& fields = gpu().fields;
    fx::FramePerformance& performance = gpu().performance;
    // Settings are read before the guard is made, because the guard's blending and point state
    // depend on debrisOn and the acting inertia.
    takeSettings();
    // Debris blends its layers; the inertia's tiles are points. New targets are cleared in the
    // frame's state too.
    const fx::FrameGuard guard({frame.settings.debrisOn(), genericInertia && frame.settings.acting.genericInertia});
    // The host's viewport is the one the frame draws into: the stored one can lag behind it.
    takeFrame(guard.viewport());
    // The field targets are kFieldWidth wide, with a height that follows the viewport's aspect. If
    // they cannot be had at this size, the frame fails.
    if (!fields.ensureTargets(fx::kFieldWidth, frame.fieldHeight))
        return FF_FAIL;
    // The program is chosen after takeFrame so that the variant and the tile test use this frame's
    // acting blocks and viewport.
    ffglex::FFGLShader& frameProgram = ChooseFrameProgram();
    performance.beginFrame();

    const fx::FieldTextures made = fields.run(*hostInput, frameInputOf(*hostInput), frame.settings.fields,
                                              frame.clock.hostTime, frame.geometry, frame.viewport, GetQuad(),
                                              performance);
    afterFieldPasses();
    // The final stage is picked before the main pass because it decides where the main pass draws.
    fx::FinalStage* finalStage = prepareFinalStage(made);
    performance.startGroup(fx::PassGroup::Main);
    drawMainPass(frameProgram, made, finalStage != nullptr ? finalStage->target() : nullptr);
    if (finalStage != nullptr) {
        performance.startGroup(finalStage == &gpu().debris ? fx::PassGroup::Debris : fx::PassGroup::Blit);
        finalStage->present(GetQuad());
    }
    performance.endFrame(frame.viewport.width, frame.viewport.height, frame.geometry.scale);
    return FF_SUCCESS;
}

void FXBase::sendMainUniforms(ffglex::FFGLShader& program, fx::PassScope& pass, const fx::MainPassInputs& in) {
    // The resolution uniforms are the area's size, the size the main program actually draws at.
    const fx::Viewport area = in.area();
    SendFrameUniforms(program, frame.clock, static_cast<float>(area.width), static_cast<float>(area.height),
                      frame.values);
    fx::bindMainPassInputs(pass, in);
}

void FXBase::drawMainPass(ffglex::FFGLShader& frameProgram, const fx::FieldTextures& made,
                          fx::RenderTarget* destination) {
    const fx::HelperFields& fields = gpu().fields;
    fx::MainPassInputs in;
    in.input = made.input;
    in.fieldTexelX = 1.0f / static_cast<float>(fields.width());
    in.fieldTexelY = 1.0f / static_cast<float>(fields.height());
    in.destination = destination;
    in.host = frame.viewport;
    in.beatClock = frame.beatClock;
    in.maskField = made.mask->texture();
    in.motionField = made.motionTexture();
    in.physField = made.physics->texture();
    in.revealField = made.reveal;
    // A value of 0 means there is no inertia texture this frame, so prepareInertiaTiles marks
    // tiles from the physics disc instead.
    in.inertiaField = made.inertia != nullptr ? made.inertia->texture() : 0;
    in.genericInertia = genericInertia;
    in.motionReveal = motionRevealEnabled;

    const std::optional<fx::TiledPrograms> tiled = prepareInertiaTiles(made, in);
    // Without tiles there is one full-quad draw. A stage's target is cleared first; the host's
    // framebuffer is not.
    if (!tiled) {
        fx::PassScope pass(frameProgram, destination, frame.viewport);
        if (destination != nullptr)
            pass.clear();
        sendMainUniforms(frameProgram, pass, in);
        beforeMainDraw();
        pass.draw(GetQuad());
        afterMainDraw();
        return;
    }
    // The still tiles first: see InertiaTiles::draw.
    for (const bool moving : {false, true}) {
        // The still tiles draw first and clear the target once; the moving tiles then draw over
        // them without clearing.
        ffglex::FFGLShader& program = moving ? *tiled->moving : *tiled->still;
        fx::PassScope pass(program, destination, frame.viewport);
        if (destination != nullptr && !moving)
            pass.clear();
        sendMainUniforms(program, pass, in);
        beforeMainDraw();
        gpu().inertiaTiles.draw(pass, moving);
        afterMainDraw();
    }
}

std::optional<fx::TiledPrograms> FXBase::prepareInertiaTiles(const fx::FieldTextures& made,
                                                             const fx::MainPassInputs& in) {
    fx::InertiaTiles& inertiaTiles = gpu().inertiaTiles;
    if (!genericInertia || !inertiaTiles.canDraw(in.area().width, in.area().height))
        return std::nullopt;
    const std::optional<fx::TiledPrograms> programs = ChooseTilePrograms();
    if (!programs)
        return std::nullopt;
    // A prefiltered inertia field marks the tiles itself; if marking fails, the frame falls back
    // to the full-quad draw.
    if (in.inertiaField != 0)
        return inertiaTiles.markForPrefiltered(*made.inertia, in.area(), GetQuad()) ? programs : std::nullopt;
    // The disc is made round on screen with the resolution the main program gets (the area's
    // size); an empty one leaves the disc's reach unknown.
    const fx::Viewport area = in.area();
    // The aspect is passed as height over width; for example, 1920x1080 gives 0.5625. The size
    // test before it also prevents a division by zero.
    const bool marked = area.width > 0 && area.height > 0 &&
                        inertiaTiles.markForDisc(*made.physics, area,
                                                 static_cast<float>(area.height) / static_cast<float>(area.width),
                                                 GetQuad());
    return marked ? programs : std::nullopt;
}

fx::FinalStage* FXBase::prepareFinalStage(const fx::FieldTextures& made) {
    FrameworkGL& gl = gpu();
    const fx::FrameGeometry& geometry = frame.geometry;
    // Debris takes priority. If debris cannot prepare, a scaled frame still gets the scaled
    // output's stretch.
    if (frame.settings.debrisOn() && gl.debris.prepare(geometry.workingWidth, geometry.workingHeight,
                                                       debrisFrame(made), frame.settings.materialRow))
        return &gl.debris;
    if (geometry.scaled() && gl.scaledOutput.prepare(geometry.workingWidth, geometry.workingHeight, frame.viewport))
        return &gl.scaledOutput;
    return nullptr;
}

fx::DebrisFrame FXBase::debrisFrame(const fx::FieldTextures& made) const {
    // The debris stage gets the frame interval, the debris, inertia, collide and ground values,
    // the three field textures, and the host viewport it writes over.
    fx::DebrisFrame pieces;
    pieces.frameInterval = made.frameInterval;
    pieces.amount = frame.settings.debris;
    pieces.inertia = frame.settings.fields.inertia;
    pieces.collide = frame.settings.collide;
    pieces.ground = frame.settings.ground;
    pieces.maskField = made.mask->texture();
    pieces.motionField = made.motionTexture();
    pieces.physField = made.physics->texture();
    pieces.host = frame.viewport;
    return pieces;
}
