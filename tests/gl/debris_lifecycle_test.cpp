// The debris resources through their life: made only while debris is on, kept over size and
// material changes, released by the GL clean-up, and a failed program build that sticks.
#include <gtest/gtest.h>

#include <string>

#include "debris_rig.h"
#include "effect_host.h"
#include "effects/rozu_kestrovane.h"
#include "framework/gpu/target_pool.h"

namespace fx::debristest {
namespace {

using gputest::EffectHost;
using gputest::GpuTest;
using gputest::programsOnThisContext;
using gputest::setParam;

// Sets both the effect's viewport and the input picture size, so each render can be compared byte
// for byte with another.
constexpr FFGLViewportStruct kViewport{0, 0, 48, 32};

// A still, half-transparent input.
player::Image stillPicture() {
    player::Image picture(kViewport.width, kViewport.height);
    // Alpha is 200 on every pixel and each colour byte is i % 97, at most 96, so every channel
    // stays below alpha and the picture is valid premultiplied. The colour also varies from byte
    // to byte.
    for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = (i % 4 == 3) ? 200 : static_cast<uint8_t>(i % 97);
    return picture;
}

class DebrisLifecycle : public GpuTest {};

TEST_F(DebrisLifecycle, ResourcesExistOnlyWhileDebrisIsOnAndGoWithTheGLCleanUp) {
    EffectHost host(stillPicture());
    ROZU_Kestrovane effect;
    ASSERT_EQ(effect.StartGL(kViewport), FF_SUCCESS);
    const player::Image normal = host.render(effect);
    // Waits until the effect's own programs exist, so the counts taken next are a baseline that
    // holds no debris program.
    EXPECT_TRUE(gputest::drawUntil([] { return programsOnThisContext() >= gputest::kStartingPrograms; }, host, effect));
    const std::size_t programs = programsOnThisContext();
    const std::size_t pooled = TargetPool::shared().size();

    // Each setting below must count as debris off: material None (index 0, and 0.4 rounding to
    // it), Leaf Paper with Debris at 0.001, or Auto with Debris 0.
    struct Off {
        const char* what;
        float material;  // option index
        float debris;
    };
    for (const Off off : {Off{"None", 0.0f, 1.0f}, Off{"Leaf Paper at 0.001", 4.0f, 0.001f},
                          Off{"Auto at 0", 1.0f, 0.0f}, Off{"None, rounded", 0.4f, 1.0f}}) {
        SCOPED_TRACE(off.what);
        setParam(effect, "Material", off.material);
        setParam(effect, "Debris", off.debris);
        // Off must draw exactly the frame with no debris, and must create no program and no pooled
        // target.
        EXPECT_EQ(host.render(effect).rgba, normal.rgba) << "not the normal frame";
        EXPECT_EQ(programsOnThisContext(), programs);
        EXPECT_EQ(TargetPool::shared().size(), pooled);
    }

    setParam(effect, "Debris", 0.5f);
    setParam(effect, "Material", 11.7f);  // past the last label: the last row
    host.render(effect);
    // The first frame with debris on builds all twelve programs at once, whichever material is
    // chosen, so the material changes that follow only choose among them.
    EXPECT_EQ(programsOnThisContext(), programs + 12)
        << "simulation, capture, composition and the drawing of each of the nine shapes";
    for (const float material : {4.0f, 9.0f, 2.0f}) {
        setParam(effect, "Material", material);
        host.render(effect);
        EXPECT_EQ(programsOnThisContext(), programs + 12) << "material " << material << " built a program";
    }
    EXPECT_EQ(TargetPool::shared().size(), pooled + 1) << "the scene target";

    // StopGL must return the pooled scene target. After a restart the program count can only be at
    // or below the old baseline, because the debris programs were released.
    effect.StopGL();
    EXPECT_EQ(TargetPool::shared().size(), pooled);
    ASSERT_EQ(effect.StartGL(kViewport), FF_SUCCESS);
    // At most: the main program's variant may still be building.
    EXPECT_LE(programsOnThisContext(), programs) << "the clean-up left debris programs behind";
    // Debris resources come back only through drawing, so the test renders until all twelve
    // programs exist again.
    EXPECT_TRUE(gputest::drawUntil([&] { return programsOnThisContext() >= programs + 12; }, host, effect));
    EXPECT_EQ(programsOnThisContext(), programs + 12) << "debris did not come back after a new GL initialisation";
    effect.StopGL();
}

TEST_F(DebrisLifecycle, AFailedProgramMakesDebrisUnavailableForItsLife) {
    // Only the capture program is broken; the others still build, which lets the test check that
    // those are released after the failure.
    DebrisPrograms broken = DebrisPrograms::standard();
    broken.capture = {"#version 410 core\nthis does not compile\n"};
    DebrisRig rig(32, 32, broken);
    const std::size_t programs = programsOnThisContext();
    const std::size_t pooled = TargetPool::shared().size();

    testing::internal::CaptureStderr();
    EXPECT_FALSE(rig.prepare({0, 0, 0, 0}));
    EXPECT_TRUE(rig.debris.unavailable());
    // A second prepare must fail from the stored unavailable state without compiling again: the
    // captured stderr holds exactly one error, and it starts at offset 0.
    EXPECT_FALSE(rig.prepare({0, 0, 0, 0}));
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("Fragment Shader error: "), 0u);
    EXPECT_EQ(printed.find("Fragment Shader error: ", 1), std::string::npos) << "the build was tried again";
    EXPECT_EQ(programsOnThisContext(), programs) << "the programs that built were not released";
    EXPECT_EQ(TargetPool::shared().size(), pooled);
    EXPECT_FALSE(rig.debris.hasResources());

    rig.debris = Debris(broken);  // as a new GL initialisation makes it
    // A fresh Debris starts available, so the broken build is attempted again and prints its error
    // once more.
    EXPECT_FALSE(rig.debris.unavailable());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rig.prepare({0, 0, 0, 0}));
    printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("Fragment Shader error: "), 0u) << "a new GL initialisation must try again";
}

// A frame drawn over a width x height output.
DebrisFrame frameOver(int width, int height) {
    DebrisFrame frame;
    frame.host = {0, 0, width, height};
    return frame;
}

// Writes one texel into piece 7 of state texture 0, then prepares at half the working size over
// the same 64 x 32 output. The scene target follows the new size, while the state texture keeps
// its name and its contents exactly, with tolerance 0.
TEST_F(DebrisLifecycle, ANewWorkingSizeKeepsThePieces) {
    Debris debris;
    ASSERT_NE(debris.prepare(64, 32, frameOver(64, 32), 0), nullptr);
    const GLuint state = debris.pieces().current(0).texture();
    const float piece[4] = {0.25f, 0.5f, 0.1f, 0.2f};
    {
        ffglex::Scoped2DTextureBinding binding(state);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 7, 0, 1, 1, GL_RGBA, GL_FLOAT, piece);
    }
    RenderTarget* scene = debris.prepare(32, 16, frameOver(64, 32), 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->width(), 32);
    EXPECT_EQ(debris.pieces().current(0).texture(), state);
    gputest::expectPixel(debris.pieces().current(0), 7, 0, {0.25f, 0.5f, 0.1f, 0.2f}, 0.0f);
    // A zero working width or a negative output height makes prepare return nullptr.
    EXPECT_EQ(debris.prepare(0, 16, frameOver(64, 32), 0), nullptr);
    EXPECT_EQ(debris.prepare(32, 16, frameOver(64, -1), 0), nullptr);
}

}  // namespace
}  // namespace fx::debristest
