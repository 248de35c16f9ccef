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
    if (pGL == nullptr || pGL->numInputTextures == 0 || pGL->inputTextures == nullptr)
        return nullptr;
    const FFGLTextureStruct* input = pGL->inputTextures[0];
    if (input == nullptr || input->Handle == 0 || input->Width == 0 || input->Height == 0 ||
        input->HardwareWidth == 0 || input->HardwareHeight == 0)
        return nullptr;
    return input;
}

fx::FrameInput frameInputOf(const FFGLTextureStruct& input) {
    return {input.Handle, static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth),
            static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight)};
}

}  // namespace

FXBase::FXBase() {
    SetMinInputs(1);
    SetMaxInputs(1);
}

void FXBase::setupEffect(const std::string& fragmentCode, bool make3D, int autoMaterialRow, int defaultMaskScope) {
    this->autoMaterialRow = std::clamp(autoMaterialRow, 0, fx::kMaterialCount - 1);

    motionRevealEnabled = GetParam(fx::kMotionSensName) == nullptr;
    motionFieldEnabled = motionRevealEnabled;
    genericInertia = !fx::readsBodyMotion(fragmentCode);
    effectCode = fragmentCode;
    addParams(fx::frameworkParams({motionRevealEnabled, make3D}, defaultMaskScope));

    for (unsigned i = 0; i < GetNumParams(); ++i) SetParamDisplayName(i, fx::displayNameOf(GetParamInfo(i)->name));
    settingsReader.find(*this, motionRevealEnabled, this->autoMaterialRow);

    allBlocks = fx::ProgramFlags{genericInertia, make3D, motionRevealEnabled};
    SetFragmentShader(fx::assembleEffectProgram(fragmentCode, allBlocks));
}

std::unique_ptr<ffglqs::InstanceGL> FXBase::MakeInstanceGL() const {
    auto made = std::make_unique<FrameworkGL>();
    made->fields.enable({motionFieldEnabled, genericInertia});
    made->mainVariants.configure(allBlocks, [this](ffglex::FFGLShader& program, const fx::ProgramFlags& blocks,
                                                   fx::MainGeometry geometry) {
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
    if (frameValuesRead == GetFrameValuesVersion())
        return;
    frame = settingsReader.read(GetFrameValues());
    frameValuesRead = GetFrameValuesVersion();
}

FFResult FXBase::Init() {
    FrameworkGL& gl = gpu();
    // Every program a parameter change can call for is built here, or where the driver compiles
    // in parallel; debris builds its own when it first becomes active.
    if (!gl.fields.buildPrograms() || (genericInertia && !gl.inertiaTiles.buildProgram()) ||
        !gl.scaledOutput.buildProgram())
        return FF_FAIL;
    takeSettings();
    gl.mainVariants.prepare(frame.acting, drawsInTiles());
    return FF_SUCCESS;
}

bool FXBase::drawsInTiles() const {
    const FFGLViewportStruct& host = GetViewport();
    return genericInertia && gpu().inertiaTiles.canDraw(static_cast<int>(host.width), static_cast<int>(host.height));
}

ffglex::FFGLShader& FXBase::ChooseFrameProgram() {
    return gpu().mainVariants.choose(frame.acting, GetShader(), drawsInTiles());
}

std::optional<fx::TiledPrograms> FXBase::ChooseTilePrograms() {
    return gpu().mainVariants.chooseTiled(frame.acting);
}

FFResult FXBase::Render(ProcessOpenGLStruct* pGL) {
    const FFGLTextureStruct* hostInput = firstInputTexture(pGL);
    if (hostInput == nullptr)
        return FF_FAIL;
    fx::HelperFields& fields = gpu().fields;
    fx::FramePerformance& performance = gpu().performance;
    const FFGLViewportStruct& stored = GetViewport();
    if (!fields.ensureTargets(fx::kFieldWidth, fx::fieldHeight(stored.width, stored.height)))
        return FF_FAIL;
    takeSettings();
    ffglex::FFGLShader& frameProgram = ChooseFrameProgram();
    const fx::FrameGuard guard;
    const fx::Viewport& host = guard.viewport();
    performance.beginFrame();
    const fx::FrameGeometry geometry = fx::frameGeometry(host.width, host.height, frame.renderScale, genericInertia);

    const fx::FieldTextures made = fields.run(*hostInput, frameInputOf(*hostInput), frame.fields, GetHostTime(),
                                              geometry, host, GetQuad(), performance);
    afterFieldPasses();
    fx::FinalStage* finalStage = prepareFinalStage(made, geometry, host);
    performance.startGroup(fx::PassGroup::Main);
    drawMainPass(frameProgram, made, host, finalStage != nullptr ? finalStage->target() : nullptr);
    if (finalStage != nullptr) {
        performance.startGroup(finalStage == &gpu().debris ? fx::PassGroup::Debris : fx::PassGroup::Blit);
        finalStage->present(GetQuad());
    }
    performance.endFrame(host.width, host.height, geometry.scale);
    return FF_SUCCESS;
}

void FXBase::drawMainPass(ffglex::FFGLShader& frameProgram, const fx::FieldTextures& made, const fx::Viewport& host,
                          fx::RenderTarget* destination) {
    const fx::HelperFields& fields = gpu().fields;
    fx::MainPassInputs in;
    in.input = made.input;
    in.fieldTexelX = 1.0f / static_cast<float>(fields.width());
    in.fieldTexelY = 1.0f / static_cast<float>(fields.height());
    in.destination = destination;
    in.host = host;
    in.beatClock = beatClock.advance(GetBarPhase());
    in.maskField = made.mask->texture();
    in.motionField = made.motionTexture();
    in.physField = made.physics->texture();
    in.revealField = made.reveal;
    in.inertiaField = made.inertia != nullptr ? made.inertia->texture() : 0;
    in.genericInertia = genericInertia;
    in.motionReveal = motionRevealEnabled;

    const std::optional<fx::TiledPrograms> tiled = prepareInertiaTiles(made, in);
    if (destination != nullptr)
        destination->clear(0, 0, 0, 0);
    if (!tiled) {
        SendFrameUniforms(frameProgram);
        fx::PassScope pass(frameProgram, destination, host);
        fx::bindMainPassInputs(pass, in);
        beforeMainDraw();
        pass.draw(GetQuad());
        afterMainDraw();
        return;
    }
    // The still tiles first: see InertiaTiles::draw.
    for (const bool moving : {false, true}) {
        ffglex::FFGLShader& program = moving ? *tiled->moving : *tiled->still;
        SendFrameUniforms(program);
        fx::PassScope pass(program, destination, host);
        fx::bindMainPassInputs(pass, in);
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
    if (in.inertiaField != 0)
        return inertiaTiles.markForPrefiltered(*made.inertia, in.area(), GetQuad()) ? programs : std::nullopt;
    // The disc is made round on screen with the resolution the main program gets; an empty one
    // leaves the disc's reach unknown.
    const FFGLViewportStruct& stored = GetViewport();
    const float resolutionX = static_cast<float>(in.destination != nullptr ? in.destination->width() : stored.width);
    const float resolutionY = static_cast<float>(in.destination != nullptr ? in.destination->height() : stored.height);
    const bool marked = resolutionX > 0.0f && resolutionY > 0.0f &&
                        inertiaTiles.markForDisc(*made.physics, in.area(), resolutionY / resolutionX, GetQuad());
    return marked ? programs : std::nullopt;
}

fx::FinalStage* FXBase::prepareFinalStage(const fx::FieldTextures& made, const fx::FrameGeometry& geometry,
                                          const fx::Viewport& host) {
    FrameworkGL& gl = gpu();
    if (frame.debrisOn() &&
        gl.debris.prepare(geometry.workingWidth, geometry.workingHeight, debrisFrame(made, host), frame.materialRow))
        return &gl.debris;
    if (geometry.scaled() && gl.scaledOutput.prepare(geometry.workingWidth, geometry.workingHeight, host))
        return &gl.scaledOutput;
    return nullptr;
}

fx::DebrisFrame FXBase::debrisFrame(const fx::FieldTextures& made, const fx::Viewport& host) const {
    fx::DebrisFrame pieces;
    pieces.frameInterval = made.frameInterval;
    pieces.amount = frame.debris;
    pieces.inertia = frame.fields.inertia;
    pieces.collide = frame.collide;
    pieces.ground = frame.ground;
    pieces.maskField = made.mask->texture();
    pieces.motionField = made.motionTexture();
    pieces.physField = made.physics->texture();
    pieces.host = host;
    return pieces;
}
