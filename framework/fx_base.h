// Base class of every effect of the family: the effect registers its own parameters, then
// hands its fragment code to setupEffect; the framework adds its parameters and owns the GPU work.
#pragma once

#include <optional>
#include <string>

#include "ffgl/qs/effect.h"
#include "ffgl/qs/frame_clock.h"
#include "framework/debris/debris.h"
#include "framework/fields/helper_fields.h"
#include "framework/frame_settings.h"
#include "framework/parameter_table.h"
#include "framework/perf/frame_performance.h"
#include "framework/pipeline/frame_geometry.h"
#include "framework/pipeline/inertia_tiles.h"
#include "framework/pipeline/main_pass.h"
#include "framework/pipeline/main_program_variants.h"
#include "framework/pipeline/scaled_output.h"

// Everything of one instance that lives on its GL context, beside the kit's main program and quad.
struct FrameworkGL : ffglqs::InstanceGL {
    fx::MainProgramVariants mainVariants;
    fx::InertiaTiles inertiaTiles;
    fx::HelperFields fields;
    fx::ScaledOutput scaledOutput;
    fx::Debris debris;
    fx::FramePerformance performance;
};

class FXBase : public ffglqs::Effect {
public:
    // Whether the effect's picture rides the moving body: the framework's generic inertia
    // displaces it, or the effect reads the body's motion itself and is left undisplaced.
    enum class BodyMotion { PictureRidesBody, EffectReadsIt };

    FXBase();

    int getAutoMaterialRow() const { return autoMaterialRow; }
    bool isMotionRevealEnabled() const { return motionRevealEnabled; }
    bool isMotionFieldEnabled() const { return motionFieldEnabled; }
    bool isGenericInertia() const { return genericInertia; }
    // The effect program text that the kit compiles after its headers and uniforms.
    const std::string& getEffectProgramText() const { return GetFragmentShader(); }

protected:
    // The last call of an effect's constructor: parameters registered after it get no display
    // name and are not seen by the motion test.
    void setupEffect(const std::string& fragmentCode, bool make3D, BodyMotion bodyMotion, int autoMaterialRow,
                     int defaultMaskScope);

    std::unique_ptr<ffglqs::InstanceGL> MakeInstanceGL() const override;
    FFResult Init() override;
    FFResult Render(ProcessOpenGLStruct* pGL) override;
    // The program that draws this frame's main pass over the full-screen quad; picked at the
    // frame's start, after its settings are read.
    virtual ffglex::FFGLShader& ChooseFrameProgram();
    // The programs that draw the main pass in tiles while the generic inertia acts; none to draw
    // the frame program over the full-screen quad.
    virtual std::optional<fx::TiledPrograms> ChooseTilePrograms();

    // Effect hooks around the framework's passes; empty by default. The main-draw hooks run
    // around each draw of the main pass (two when it draws in tiles), with that draw's program
    // bound.
    virtual void beforeMainDraw() {}
    virtual void afterMainDraw() {}
    virtual void afterFieldPasses() {}
    virtual void bindBrandUniforms(GLuint program) { (void)program; }
    virtual void afterBrandDraw() {}

private:
    FrameworkGL& gpu() { return static_cast<FrameworkGL&>(GetInstanceGL()); }
    const FrameworkGL& gpu() const { return static_cast<const FrameworkGL&>(GetInstanceGL()); }
    void addParams(fx::ParamList params);
    // Reads the frame settings again when a parameter has changed since they were read.
    void takeSettings();
    // This frame's record, at the top of the frame; `host` is the viewport the host set for it.
    void takeFrame(const fx::Viewport& host);
    // Whether the main pass can be drawn in tiles at a viewport of this size while the inertia acts.
    bool drawsInTiles(int width, int height) const;
    // Into the destination, or the host's framebuffer when there is none.
    // frameProgram: what ChooseFrameProgram picked this frame (the tiles choose their own).
    void drawMainPass(ffglex::FFGLShader& frameProgram, const fx::FieldTextures& made, fx::RenderTarget* destination);
    // The main program's uniforms from the frame's record, on the program of one draw's pass.
    void sendMainUniforms(ffglex::FFGLShader& program, fx::PassScope& pass, const fx::MainPassInputs& in);
    // The programs for a main pass drawn in tiles, with this frame's tiles marked; none when the
    // pass draws the full-screen quad (the generic inertia does not act, or the tile programs or
    // marks are not to be had).
    std::optional<fx::TiledPrograms> prepareInertiaTiles(const fx::FieldTextures& made, const fx::MainPassInputs& in);
    // Debris when it is on and can run this frame, else the render scale's stretch when the
    // frame is scaled and can be; nullptr when the main pass draws into the host's framebuffer.
    fx::FinalStage* prepareFinalStage(const fx::FieldTextures& made);
    fx::DebrisFrame debrisFrame(const fx::FieldTextures& made) const;

    int autoMaterialRow = 0;
    bool motionRevealEnabled = false;
    bool motionFieldEnabled = false;
    bool genericInertia = false;
    std::string effectCode;  // as the effect gave it
    fx::ProgramFlags allBlocks{false, false, false};  // the general program's

    fx::FrameSettingsReader settingsReader;
    fx::FrameRecord frame;  // this frame's
    unsigned frameValuesRead = ~0u;  // the kit's frame values version `frame` was read from
    fx::BeatClock beatClock;
};
