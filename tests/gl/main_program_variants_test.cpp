// The leaner builds of the main program, and the main pass drawn in tiles, draw exactly what the
// general program draws over the full-screen quad, for every combination of the optional blocks;
// a variant that cannot build leaves the general program in charge.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "effect_host.h"
#include "effects/rozu_kestrovane.h"
#include "framework/pipeline/main_program_variants.h"
#include "gpu_gl_fixture.h"
#include "player/host_gl.h"

namespace fx {
namespace {

using gputest::EffectHost;
using gputest::GpuTest;
using gputest::setParam;

constexpr FFGLViewportStruct kViewport{0, 0, 64, 40};
constexpr int kFrames = 4;

// An opaque disc with a colour ramp crossing a transparent picture, a twelfth of the width a
// frame: the mask, the motion fields and the body physics all have something to follow.
player::Image movingDisc(int frame, int width, int height) {
    player::Image picture(width, height);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float cx = w * (14.0f + 5.0f * static_cast<float>(frame)) / 64.0f, cy = h / 2.0f;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) > h / 4.0f) continue;
            uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<uint8_t>(40 + 3 * x);
            p[1] = static_cast<uint8_t>(200 - 4 * y);
            p[2] = static_cast<uint8_t>(90 + 2 * (x + y));
            p[3] = 255;
        }
    return picture;
}

// The poster drawing with its variants and tiles, or with its general program only over the
// full-screen quad; both take their time from the host, so two instances fed the same frames
// draw the same pictures.
class ProgramChoice : public ROZU_Kestrovane {
public:
    explicit ProgramChoice(bool generalOnly) : generalOnly(generalOnly) { FollowHostTime(); }
    bool drewWithVariant = false;
    int mainDraws = 0;  // of the last frame

protected:
    ffglex::FFGLShader& ChooseFrameProgram() override {
        ffglex::FFGLShader& chosen = generalOnly ? GetShader() : ROZU_Kestrovane::ChooseFrameProgram();
        drewWithVariant = &chosen != &GetShader();
        mainDraws = 0;
        return chosen;
    }
    std::optional<TiledPrograms> ChooseTilePrograms() override {
        return generalOnly ? std::nullopt : ROZU_Kestrovane::ChooseTilePrograms();
    }
    void beforeMainDraw() override { ++mainDraws; }

private:
    bool generalOnly;
};

// The moving disc's frame `frame` through `effect`, at the host's time for it.
player::Image drawFrame(EffectHost& host, ProgramChoice& effect, int frame) {
    const FFGLViewportStruct& view = host.viewport();
    host.replaceInput(movingDisc(frame, static_cast<int>(view.width), static_cast<int>(view.height)));
    effect.SetTime(frame / 30.0);
    return host.render(effect);
}

class MainProgramVariantsTest : public GpuTest {};

TEST_F(MainProgramVariantsTest, EveryCombinationOfBlocksDrawsWhatTheGeneralProgramDraws) {
    // Keeps the shared programs alive between the cases, so each case compiles only its variant.
    ROZU_Kestrovane keeper;
    ASSERT_EQ(keeper.StartGL(kViewport), FF_SUCCESS);
    EffectHost host(movingDisc(0, kViewport.width, kViewport.height));

    struct Case {
        std::string what;
        float inertia, studio3D, motionMode, motion, volume3D;
        bool allBlocks;  // every block may act: the general program itself draws
    };
    std::vector<Case> cases;
    for (int bits = 0; bits < 16; ++bits) {
        const bool inertia = bits & 1, studio = bits & 2, reveal = bits & 4, volume = bits & 8;
        cases.push_back({std::string("inertia ") + (inertia ? "on" : "off") + ", Studio_3D " + (studio ? "on" : "off") +
                             ", reveal " + (reveal ? "on" : "off") + ", Volume_3D " + (volume ? "on" : "off"),
                         inertia ? 1.5f : 0.0f, studio ? 0.8f : 0.0f, reveal ? 1.0f : 0.0f, 1.0f,
                         volume ? 0.7f : 0.0f, bits == 15});
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cases.push_back({"Motion on at 0 reveals nothing", 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, false});
    cases.push_back({"Studio_3D and Volume_3D at their threshold", 1.0f, 0.001f, 0.0f, 1.0f, 0.001f, false});
    cases.push_back({"a Studio_3D that is not a number keeps its block", 0.0f, nan, 0.0f, 1.0f, 0.0f, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramChoice variants(false), general(true);
        for (ProgramChoice* effect : {&variants, &general}) {
            setParam(*effect, "Inertia", c.inertia);
            setParam(*effect, "Studio_3D", c.studio3D);
            setParam(*effect, "Motion_Mode", c.motionMode);
            setParam(*effect, "Motion", c.motion);
            setParam(*effect, "Volume_3D", c.volume3D);
            ASSERT_EQ(effect->StartGL(kViewport), FF_SUCCESS);
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            const player::Image expected = drawFrame(host, general, frame);
            EXPECT_EQ(drawFrame(host, variants, frame).rgba, expected.rgba) << "frame " << frame;
        }
        EXPECT_EQ(variants.drewWithVariant, !c.allBlocks);
        variants.StopGL();
        general.StopGL();
    }
    keeper.StopGL();
}

TEST_F(MainProgramVariantsTest, TilesDrawWhatTheQuadDrawsWhileTheInertiaMovesPartOfThePicture) {
    struct Case {
        const char* what;
        float studio3D, renderScale;
        FFGLViewportStruct view;
        int frames;  // the inertia moves the picture from the third on
    };
    // 4 x 3 tiles, the last column and row cut by the edge of a viewport that sits inside a
    // larger framebuffer; then just above the size where the main program reads the pre-filtered
    // inertia field instead of running the disc per pixel.
    const FFGLViewportStruct small{0, 0, 240, 136};
    const Case cases[] = {{"straight into the host's framebuffer", 0.0f, 0.0f, small, 8},
                          {"Studio_3D on, at half scale into the render-scale target", 0.8f, 3.0f, small, 8},
                          {"a large output, from the pre-filtered field", 0.0f, 0.0f, {0, 0, 2800, 1430}, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EffectHost host(movingDisc(0, c.view.width, c.view.height), 6);
        ProgramChoice tiled(false), quad(true), noInertia(true);
        for (ProgramChoice* effect : {&tiled, &quad, &noInertia}) {
            setParam(*effect, "Inertia", effect == &noInertia ? 0.0f : 2.0f);
            setParam(*effect, "Studio_3D", c.studio3D);
            setParam(*effect, "Render_Scale", c.renderScale);
            ASSERT_EQ(effect->StartGL(c.view), FF_SUCCESS);
        }
        int framesMoved = 0;
        for (int frame = 0; frame < c.frames; ++frame) {
            const player::Image expected = drawFrame(host, quad, frame);
            EXPECT_EQ(drawFrame(host, tiled, frame).rgba, expected.rgba) << "frame " << frame;
            EXPECT_EQ(tiled.mainDraws, 2) << "frame " << frame << " was not drawn in tiles";
            if (drawFrame(host, noInertia, frame).rgba != expected.rgba)
                ++framesMoved;
        }
        EXPECT_GE(framesMoved, 3) << "the inertia hardly moved the picture: the scene proves little";
        for (ProgramChoice* effect : {&tiled, &quad, &noInertia}) effect->StopGL();
    }
}

// A frame never waits for a build: after GL initialisation a new combination of blocks starts
// its builds only where the driver says without waiting when they are done; elsewhere the
// general program draws it, and the starting combination keeps its variants.
TEST_F(MainProgramVariantsTest, AChangeAfterGLInitialisationBuildsOnlyWhereTheDriverCompilesInParallel) {
    const FFGLViewportStruct view{0, 0, 128, 72};  // tiles of 64 pixels fit
    EffectHost host(movingDisc(0, view.width, view.height));
    ProgramChoice effect(false);
    ASSERT_EQ(effect.StartGL(view), FF_SUCCESS);
    int frame = 0;
    const auto drawNext = [&](int) { drawFrame(host, effect, frame++); };
    EXPECT_TRUE(gputest::drawUntil([&] { return frame > 0 && effect.mainDraws == 2; }, drawNext))
        << "the starting parameters draw in tiles";
    const std::size_t programs = gputest::programsOnThisContext();

    setParam(effect, "Studio_3D", 0.8f);
    drawNext(0);
    if (ffglex::FFGLShader::DriverCompilesInParallel()) {
        EXPECT_TRUE(gputest::drawUntil([&] { return effect.mainDraws == 2; }, drawNext))
            << "the tiles' pair with Studio 3D never drew";
        EXPECT_EQ(gputest::programsOnThisContext(), programs + 2) << "the tiles' pair with Studio 3D";
    } else {
        EXPECT_EQ(gputest::programsOnThisContext(), programs) << "a frame built a program";
        EXPECT_FALSE(effect.drewWithVariant);
        EXPECT_EQ(effect.mainDraws, 1) << "the general program draws over the quad";
    }

    setParam(effect, "Studio_3D", 0.0f);
    drawNext(0);
    EXPECT_EQ(effect.mainDraws, 2) << "back at the starting parameters, the tiles draw again";
    effect.StopGL();
}

bool contextOffers(const char* extension) {
    for (GLint i = 0; i < gputest::glInteger(GL_NUM_EXTENSIONS); ++i)
        if (std::string(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))) == extension)
            return true;
    return false;
}

// The entry points are loaded once, with whichever context came first; whether a build's end can
// be asked without waiting is a fact of the context that is current. GLEW is told the opposite of
// what this one offers, as if the first context had been another kind: nothing may follow it, and
// no frame leaves an error (this runs in a process with the extension and in one without).
TEST_F(MainProgramVariantsTest, TheCurrentContextSaysWhetherBuildsRunInTheBackground) {
    const bool offered = contextOffers("GL_KHR_parallel_shader_compile");
    const GLboolean loadedWith = __GLEW_KHR_parallel_shader_compile;
    __GLEW_KHR_parallel_shader_compile = offered ? GL_FALSE : GL_TRUE;
    EXPECT_EQ(ffglex::FFGLShader::DriverCompilesInParallel(), offered);

    const FFGLViewportStruct view{0, 0, 128, 72};
    EffectHost host(movingDisc(0, view.width, view.height));
    ProgramChoice effect(false);
    ASSERT_EQ(effect.StartGL(view), FF_SUCCESS);
    for (int frame = 0; frame < 6; ++frame) {
        setParam(effect, "Studio_3D", frame % 2 == 1 ? 0.8f : 0.0f);  // a combination met after GL initialisation
        drawFrame(host, effect, frame);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
    }
    effect.StopGL();
    __GLEW_KHR_parallel_shader_compile = loadedWith;
}

TEST_F(MainProgramVariantsTest, AVariantThatFailsToBuildLeavesTheGeneralProgramForGood) {
    ffglex::FFGLShader general;
    ASSERT_TRUE(general.Compile(gputest::kVertex, gputest::solidFragment("vec4(1.0)")));
    int starts = 0;
    MainProgramVariants variants;
    variants.configure({true, true, true}, [&](ffglex::FFGLShader& program, const ProgramFlags&, MainGeometry) {
        ++starts;
        return program.StartCompile(gputest::kVertex, "#version 410 core\nthis does not compile\n");
    });
    testing::internal::CaptureStderr();
    const ProgramFlags noStudio{true, false, true};
    variants.prepare(noStudio, false);
    EXPECT_EQ(&variants.choose(noStudio, general, false), &general);
    EXPECT_EQ(&variants.choose(noStudio, general, false), &general);
    if (!ffglex::FFGLShader::DriverCompilesInParallel()) {
        EXPECT_EQ(&variants.choose({false, true, true}, general, false), &general) << "a frame started no build";
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Fragment Shader error: "), 0u);
    EXPECT_EQ(starts, 1) << "the failed build was tried again";
    EXPECT_EQ(&variants.choose({true, true, true}, general, false), &general) << "every block acts";
    EXPECT_EQ(starts, 1);

    general.FreeGLResources();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace fx
