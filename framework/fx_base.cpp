#include "framework/fx_base.h"

#include <algorithm>
#include <utility>

#include "framework/debris/material_table.h"
#include "framework/pipeline/frame_geometry.h"
#include "framework/pipeline/main_pass.h"
#include "framework/pipeline/viewport.h"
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
    fields.enable({motionFieldEnabled, genericInertia});
    addParams(fx::frameworkParams({motionRevealEnabled, make3D}, defaultMaskScope));

    for (unsigned i = 0; i < GetNumParams(); ++i) SetParamDisplayName(i, fx::displayNameOf(GetParamInfo(i)->name));
    settingsReader.find(*this, motionRevealEnabled, this->autoMaterialRow);

    const fx::ProgramFlags allBlocks{genericInertia, make3D, motionRevealEnabled};
    SetFragmentShader(fx::assembleEffectProgram(fragmentCode, allBlocks));
    mainVariants.configure(allBlocks, [this, code = fragmentCode](ffglex::FFGLShader& program,
                                                                  const fx::ProgramFlags& blocks,
                                                                  fx::MainGeometry geometry) {
        const std::string vertex =
            geometry == fx::MainGeometry::Tiles ? std::string(fx::shaders::inertia_tiles_vertex) : GetVertexShader();
        return program.StartCompile(vertex, ComposeFragmentSource(fx::assembleEffectProgram(code, blocks)));
    });
}

void FXBase::addParams(fx::ParamList params) {
    for (auto& param : params) AddParam(std::move(param));
}

FFResult FXBase::Init() {
    // Every program a parameter change can call for is built here, or where the driver compiles
    // in parallel; debris builds its own when it first becomes active.
    if (!fields.buildPrograms() || (genericInertia && !inertiaTiles.buildProgram()) || !scaledOutput.buildProgram())
        return FF_FAIL;
    frame = settingsReader.read(GetFrameValues());
    mainVariants.prepare(frame.acting, drawsInTiles());
    return FF_SUCCESS;
}

bool FXBase::drawsInTiles() const {
    const FFGLViewportStruct& host = GetViewport();
    return genericInertia && inertiaTiles.canDraw(static_cast<int>(host.width), static_cast<int>(host.height));
}

ffglex::FFGLShader& FXBase::ChooseFrameProgram() {
    return mainVariants.choose(frame.acting, GetShader(), drawsInTiles());
}

std::optional<fx::TiledPrograms> FXBase::ChooseTilePrograms() {
    return mainVariants.chooseTiled(frame.acting);
}

FFResult FXBase::Render(ProcessOpenGLStruct* pGL) {
    frame = settingsReader.read(GetFrameValues());
    frameProgram = &ChooseFrameProgram();
    const FFGLTextureStruct* hostInput = firstInputTexture(pGL);
    if (hostInput == nullptr)
        return FF_FAIL;
    const FFGLViewportStruct& stored = GetViewport();
    if (!fields.ensureTargets(fx::kFieldWidth, fx::fieldHeight(stored.width, stored.height)))
        return FF_FAIL;
    const fx::FieldSettings& settings = frame.fields;
    const fx::Viewport host = fx::Viewport::current();
    performance.beginFrame();
    const fx::FrameGeometry geometry = fx::frameGeometry(host.width, host.height, frame.renderScale, genericInertia);

    performance.startGroup(fx::PassGroup::Stab);
    const fx::FrameInput input = fields.runFullResolutionChain(*hostInput, frameInputOf(*hostInput), settings,
                                                               geometry, GetQuad());
    performance.startGroup(fx::PassGroup::Fields);
    fields.runFieldPasses(input, settings, GetHostTime(), geometry, host, GetQuad());
    host.apply();
    afterFieldPasses();
    performance.startGroup(fx::PassGroup::Hist);
    performance.startGroup(fx::PassGroup::Pre);
    performance.startGroup(fx::PassGroup::State);

    performance.startGroup(fx::PassGroup::Main);
    fx::RenderTarget* sceneTarget = prepareDebris(geometry, host);
    fx::RenderTarget* scaledTarget = sceneTarget == nullptr && geometry.scaled()
                                         ? scaledOutput.prepare(geometry.workingWidth, geometry.workingHeight)
                                         : nullptr;
    drawMainPass(input, geometry, host, sceneTarget != nullptr ? sceneTarget : scaledTarget);
    performance.startGroup(fx::PassGroup::Blit);
    if (scaledTarget != nullptr)
        scaledOutput.blit(host, GetQuad());
    performance.startGroup(fx::PassGroup::Debris);
    if (sceneTarget != nullptr)
        runDebris(host);

    glActiveTexture(GL_TEXTURE0);
    performance.endFrame(host.width, host.height, geometry.scale);
    return FF_SUCCESS;
}

void FXBase::drawMainPass(const fx::FrameInput& input, const fx::FrameGeometry& geometry, const fx::Viewport& host,
                          fx::RenderTarget* destination) {
    fx::MainPassInputs in;
    in.input = input;
    in.fieldTexelX = 1.0f / static_cast<float>(fields.width());
    in.fieldTexelY = 1.0f / static_cast<float>(fields.height());
    in.destination = destination;
    in.host = host;
    in.beatClock = beatClock.advance(GetBarPhase());
    in.maskField = fields.mask().field().texture();
    in.motionField = fields.motion() != nullptr ? fields.motion()->field().texture() : 0;
    in.physField = fields.physics().field().texture();
    in.revealField = motionRevealEnabled ? fields.revealTexture() : 0;
    in.inertiaField = genericInertia ? fields.inertiaTexture(geometry) : 0;
    in.genericInertia = genericInertia;
    in.motionReveal = motionRevealEnabled;

    const std::optional<fx::TiledPrograms> tiled = prepareInertiaTiles(in);
    fx::MainPassScope scope(in);
    if (!tiled) {
        SendFrameUniforms(*frameProgram);
        scope.use(*frameProgram);
        beforeMainDraw();
        GetQuad().Draw();
        afterMainDraw();
        return;
    }
    // The still tiles first: see InertiaTiles::draw.
    for (const bool moving : {false, true}) {
        ffglex::FFGLShader& program = moving ? *tiled->moving : *tiled->still;
        SendFrameUniforms(program);
        scope.use(program);
        beforeMainDraw();
        inertiaTiles.draw(program, moving);
        afterMainDraw();
    }
}

std::optional<fx::TiledPrograms> FXBase::prepareInertiaTiles(const fx::MainPassInputs& in) {
    if (!genericInertia || !inertiaTiles.canDraw(in.area().width, in.area().height))
        return std::nullopt;
    const std::optional<fx::TiledPrograms> programs = ChooseTilePrograms();
    if (!programs)
        return std::nullopt;
    if (in.inertiaField != 0)
        return inertiaTiles.markForPrefiltered(fields.physics().inertiaField(), in.area(), GetQuad()) ? programs
                                                                                                     : std::nullopt;
    // The disc is made round on screen with the resolution the main program gets; an empty one
    // leaves the disc's reach unknown.
    const FFGLViewportStruct& stored = GetViewport();
    const float resolutionX = static_cast<float>(in.destination != nullptr ? in.destination->width() : stored.width);
    const float resolutionY = static_cast<float>(in.destination != nullptr ? in.destination->height() : stored.height);
    const bool marked = resolutionX > 0.0f && resolutionY > 0.0f &&
                        inertiaTiles.markForDisc(fields.physics().field(), in.area(), resolutionY / resolutionX,
                                                 GetQuad());
    return marked ? programs : std::nullopt;
}

fx::RenderTarget* FXBase::prepareDebris(const fx::FrameGeometry& geometry, const fx::Viewport& host) {
    if (!frame.debrisOn())
        return nullptr;
    return debris.prepare(geometry.workingWidth, geometry.workingHeight, host.width, host.height, frame.materialRow);
}

void FXBase::runDebris(const fx::Viewport& host) {
    fx::DebrisFrame pieces;
    pieces.frameInterval = fields.frameInterval();
    pieces.amount = frame.debris;
    pieces.inertia = frame.fields.inertia;
    pieces.collide = frame.collide;
    pieces.ground = frame.ground;
    pieces.maskField = fields.mask().field().texture();
    pieces.motionField = fields.motion() != nullptr ? fields.motion()->field().texture() : 0;
    pieces.physField = fields.physics().field().texture();
    pieces.host = host;
    debris.run(pieces, GetQuad());
}

void FXBase::Clean() {
    mainVariants.release();
    inertiaTiles.release();
    fields.release();
    scaledOutput.release();
    debris.release();
    performance.release();
}
