// The leaner builds of the main program draw exactly what the general program draws, for every
// combination of the optional blocks, and a variant that cannot build leaves the general program
// in charge.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effects/rozu_kestrovane.h"
#include "framework/pipeline/main_program_variants.h"
#include "gpu_gl_fixture.h"
#include "player/host_gl.h"

namespace fx {
namespace {

using gputest::GpuTest;

constexpr FFGLViewportStruct kViewport{0, 0, 64, 40};
constexpr int kFrames = 4;

// An opaque disc with a colour ramp crossing a transparent picture, five pixels a frame: the
// mask, the motion fields and the body physics all have something to follow.
player::Image movingDisc(int frame) {
    player::Image picture(static_cast<int>(kViewport.width), static_cast<int>(kViewport.height));
    const float cx = 14.0f + 5.0f * static_cast<float>(frame), cy = 20.0f;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) > 10.0f) continue;
            uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<uint8_t>(40 + 3 * x);
            p[1] = static_cast<uint8_t>(200 - 4 * y);
            p[2] = static_cast<uint8_t>(90 + 2 * (x + y));
            p[3] = 255;
        }
    return picture;
}

// The poster drawing with its variants, or with its general program only; both take their time
// from the host, so two instances fed the same frames draw the same pictures.
class ProgramChoice : public ROZU_Kestrovane {
public:
    explicit ProgramChoice(bool generalOnly) : generalOnly(generalOnly) { FollowHostTime(); }
    bool drewWithVariant = false;

    void set(const std::string& name, float value) {
        for (unsigned i = 0; i < GetNumParams(); ++i)
            if (GetParamInfo(i)->name == name) {
                ASSERT_EQ(SetFloatParameter(i, value), FF_SUCCESS);
                return;
            }
        FAIL() << "no parameter " << name;
    }

protected:
    ffglex::FFGLShader& ChooseFrameProgram() override {
        ffglex::FFGLShader& chosen = generalOnly ? GetShader() : ROZU_Kestrovane::ChooseFrameProgram();
        drewWithVariant = &chosen != &GetShader();
        return chosen;
    }

private:
    bool generalOnly;
};

class FrameHost {
public:
    FrameHost() {
        input = player::HostTexture::upload(movingDisc(0));
        std::string error;
        output = player::HostFramebuffer::create(static_cast<int>(kViewport.width),
                                                 static_cast<int>(kViewport.height), error);
        EXPECT_NE(output, nullptr) << error;
    }

    player::Image process(ProgramChoice& effect, int frame) {
        EXPECT_TRUE(input->replace(movingDisc(frame)));
        effect.SetTime(frame / 30.0);
        output->bind();
        output->clear(1, 0, 1, 1);
        FFGLTextureStruct texture = input->description();
        FFGLTextureStruct* inputs[] = {&texture};
        ProcessOpenGLStruct gl{1, inputs, output->id()};
        EXPECT_EQ(effect.Process(gl), FF_SUCCESS);
        return output->read();
    }

private:
    std::unique_ptr<player::HostTexture> input;
    std::unique_ptr<player::HostFramebuffer> output;
};

class MainProgramVariantsTest : public GpuTest {};

TEST_F(MainProgramVariantsTest, EveryCombinationOfBlocksDrawsWhatTheGeneralProgramDraws) {
    // Keeps the shared programs alive between the cases, so each case compiles only its variant.
    ROZU_Kestrovane keeper;
    ASSERT_EQ(keeper.StartGL(kViewport), FF_SUCCESS);
    FrameHost host;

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
            effect->set("Inertia", c.inertia);
            effect->set("Studio_3D", c.studio3D);
            effect->set("Motion_Mode", c.motionMode);
            effect->set("Motion", c.motion);
            effect->set("Volume_3D", c.volume3D);
            ASSERT_EQ(effect->StartGL(kViewport), FF_SUCCESS);
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            const player::Image expected = host.process(general, frame);
            EXPECT_EQ(host.process(variants, frame).rgba, expected.rgba) << "frame " << frame;
        }
        EXPECT_EQ(variants.drewWithVariant, !c.allBlocks);
        variants.StopGL();
        general.StopGL();
    }
    keeper.StopGL();
}

TEST_F(MainProgramVariantsTest, AVariantThatFailsToBuildLeavesTheGeneralProgramForGood) {
    ffglex::FFGLShader general;
    ASSERT_TRUE(general.Compile(gputest::kVertex, gputest::solidFragment("vec4(1.0)")));
    int starts = 0;
    MainProgramVariants variants;
    variants.configure({true, true, true}, [&](ffglex::FFGLShader& program, const ProgramFlags&) {
        ++starts;
        return program.StartCompile(gputest::kVertex, "#version 410 core\nthis does not compile\n");
    });

    testing::internal::CaptureStdout();
    const ProgramFlags noStudio{true, false, true};
    EXPECT_EQ(&variants.choose(noStudio, general), &general);
    EXPECT_EQ(&variants.choose(noStudio, general), &general);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Fragment Shader error: "), 0u);
    EXPECT_EQ(starts, 1) << "the failed build was tried again";
    EXPECT_EQ(&variants.choose({true, true, true}, general), &general) << "every block acts";
    EXPECT_EQ(starts, 1);

    variants.release();
    general.FreeGLResources();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace fx
