// FXBase's GPU lifecycle on a real context: programs shared between instances, field targets
// following the viewport's aspect and starting afresh, the inertia pre-filter for large outputs,
// the blit's failed build, the frame clock across GL restarts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect_host.h"
#include "effects/rozu_kestrovane.h"
#include "framework/fields/helper_fields.h"
#include "framework/gpu/target_pool.h"
#include "framework/pipeline/scaled_output.h"
#include "gpu_gl_fixture.h"
#include "player/host_gl.h"

namespace fx {
namespace {

using gputest::EffectHost;
using gputest::GpuTest;
using gputest::programsOnThisContext;

constexpr FFGLViewportStruct kViewport{0, 0, 32, 18};

// A still, opaque grey input.
player::Image greyPicture() {
    player::Image picture(static_cast<int>(kViewport.width), static_cast<int>(kViewport.height));
    for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = (i % 4 == 3) ? 255 : 128;
    return picture;
}

// Squares of 4 pixels in two greys, opaque.
player::Image checkerPicture() {
    player::Image picture(static_cast<int>(kViewport.width), static_cast<int>(kViewport.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            uint8_t* texel = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            const uint8_t grey = ((x / 4 + y / 4) % 2 != 0) ? 200 : 60;
            texel[0] = texel[1] = texel[2] = grey;
            texel[3] = 255;
        }
    return picture;
}

class FrameworkLifecycleTest : public GpuTest {};

// The viewport the host sets for the frame decides its sizes (fields, working picture,
// resolution), whatever viewport the instance was told at GL initialisation.
TEST_F(FrameworkLifecycleTest, TheFrameFollowsTheHostsViewportNotTheStoredOne) {
    EffectHost host(checkerPicture());
    ROZU_Kestrovane told;
    ROZU_Kestrovane misled;
    ASSERT_EQ(told.StartGL(kViewport), FF_SUCCESS);
    ASSERT_EQ(misled.StartGL({0, 0, 320, 40}), FF_SUCCESS);
    const player::Image expected = host.render(told);
    EXPECT_EQ(host.render(misled).rgba, expected.rgba);
    told.StopGL();
    misled.StopGL();
}

TEST_F(FrameworkLifecycleTest, InstancesOnOneContextShareEveryProgram) {
    EffectHost host(greyPicture());
    ROZU_Kestrovane first;
    ROZU_Kestrovane second;
    const std::size_t before = programsOnThisContext();

    ASSERT_EQ(first.StartGL(kViewport), FF_SUCCESS);
    // The first frame may be drawn by the general program while its variant is still building.
    ASSERT_EQ(host.process(first), FF_SUCCESS);
    const player::Image reference = host.read();
    EXPECT_TRUE(gputest::drawUntil([&] { return programsOnThisContext() - before >= gputest::kStartingPrograms; },
                                   host, first));
    const std::size_t afterFirst = programsOnThisContext();
    EXPECT_EQ(afterFirst - before, gputest::kStartingPrograms);

    ASSERT_EQ(second.StartGL(kViewport), FF_SUCCESS);
    EXPECT_EQ(programsOnThisContext(), afterFirst) << "the second instance compiled something anew";

    first.StopGL();
    ASSERT_EQ(host.process(second), FF_SUCCESS);
    EXPECT_EQ(host.read().rgba, reference.rgba) << "the second instance broke when the first was released";

    second.StopGL();
    EXPECT_EQ(programsOnThisContext(), before);
}

TEST_F(FrameworkLifecycleTest, FrameCounterKeepsCountingAcrossGLRestarts) {
    EffectHost host(greyPicture());
    ROZU_Kestrovane effect;
    ASSERT_EQ(effect.StartGL(kViewport), FF_SUCCESS);
    ASSERT_EQ(host.process(effect), FF_SUCCESS);
    ASSERT_EQ(host.process(effect), FF_SUCCESS);
    EXPECT_EQ(effect.GetFrameClock().frame(), 2);

    effect.StopGL();
    ASSERT_EQ(effect.StartGL(kViewport), FF_SUCCESS);
    ASSERT_EQ(host.process(effect), FF_SUCCESS);
    EXPECT_EQ(effect.GetFrameClock().frame(), 3);
    effect.StopGL();
}

TEST_F(FrameworkLifecycleTest, FieldTargetsAreRemadeOnlyWhenTheFieldSizeChanges) {
    auto owned = std::make_unique<HelperFields>();
    HelperFields& fields = *owned;
    fields.enable({true, true});
    ASSERT_TRUE(fields.ensureTargets(480, 270));
    const GLuint mask = fields.mask().field().texture();
    const GLuint physics = fields.physics().field().texture();
    ASSERT_NE(mask, 0u);
    EXPECT_EQ(fields.motion()->field().height(), 270);
    EXPECT_TRUE(fields.physics().inertiaField().exists());

    ASSERT_TRUE(fields.ensureTargets(480, 270));
    EXPECT_EQ(fields.mask().field().texture(), mask);
    EXPECT_EQ(fields.physics().field().texture(), physics);

    ASSERT_TRUE(fields.ensureTargets(480, 360));  // 1024 x 768
    EXPECT_EQ(fields.height(), 360);
    for (const RenderTarget* target : {&fields.mask().field(), &fields.motion()->field(), &fields.physics().field(),
                                       &fields.physics().inertiaField()}) {
        EXPECT_EQ(target->width(), 480);
        EXPECT_EQ(target->height(), 360);
    }
    // The physics fields start from rest.
    gputest::expectPixel(fields.physics().field(), 10, 10, {0, 0, 0, 0}, 0.0f);

    EXPECT_FALSE(fields.ensureTargets(0, 0));
    EXPECT_EQ(fields.height(), 0) << "a failed size must not be remembered";
    const GLuint mask360 = fields.mask().field().texture();
    ASSERT_TRUE(glIsTexture(mask360));
    owned.reset();
    EXPECT_FALSE(glIsTexture(mask360)) << "the fields' destruction left their targets";
}

// A viewport far taller than wide asks for a field taller than any texture: every field
// target, the physics' widened grid too, is made as tall as the driver allows.
TEST_F(FrameworkLifecycleTest, AFieldTooTallForTheDriverIsMadeAsTallAsItCan) {
    HelperFields fields;
    fields.enable({true, true});
    const int largest = gputest::glInteger(GL_MAX_TEXTURE_SIZE);
    ASSERT_TRUE(fields.ensureTargets(480, largest + 100));
    EXPECT_LE(fields.height(), largest);
    EXPECT_GT(fields.height(), largest - 8);
}

TEST_F(FrameworkLifecycleTest, FieldsWithoutMotionOrGenericInertiaMakeNeither) {
    HelperFields fields;
    fields.enable({false, false});
    ASSERT_TRUE(fields.ensureTargets(480, 16));
    EXPECT_EQ(fields.motion(), nullptr);
    EXPECT_FALSE(fields.physics().inertiaField().exists());
}

// The field passes over a flat, opaque grey input, one frame per call.
class FieldFrames {
public:
    explicit FieldFrames(HelperFields& fields) : fields(fields) { EXPECT_TRUE(quad.Initialise()); }

    FieldTextures run(float grey, const FrameGeometry& geometry) {
        player::Image picture(8, 8);
        for (size_t i = 0; i < picture.rgba.size(); ++i)
            picture.rgba[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(grey * 255.0f);
        const std::unique_ptr<player::HostTexture> input = player::HostTexture::upload(picture);
        FieldSettings settings;
        settings.maskMode = 2.0f;
        settings.edgeSmooth = 0.8f;
        settings.inertia = 1.0f;
        const Viewport host{0, 0, geometry.workingWidth, geometry.workingHeight};
        return fields.run(input->description(), {input->description().Handle, 1.0f, 1.0f}, settings,
                          time += 1.0 / 60.0, geometry, host, quad, performance);
    }

private:
    HelperFields& fields;
    ffglex::FFGLScreenQuad quad;
    FramePerformance performance;
    double time = 0.0;
};

// A change of aspect makes the field anew, and its first frames take the new picture as it is.
TEST_F(FrameworkLifecycleTest, RemadeFieldIsNotBlendedWithEarlierFrames) {
    HelperFields fields;
    fields.enable({true, true});
    ASSERT_TRUE(fields.buildPrograms());
    const FrameGeometry geometry = frameGeometry(64, 36, RenderScaleFull, true);
    FieldFrames frames(fields);
    ASSERT_TRUE(fields.ensureTargets(480, fieldHeight(1920, 1080)));
    EXPECT_EQ(fields.height(), 270);
    for (int frame = 0; frame < 4; ++frame) frames.run(0.5f, geometry);
    // A small step of luma eases in on the same field...
    frames.run(0.6f, geometry);
    const float eased = gputest::readPixel(fields.mask().field(), 240, 135)[3];
    EXPECT_GT(eased, 0.51f);
    EXPECT_LT(eased, 0.59f);
    // ...but is taken at once on a field made anew for 1024 x 768.
    ASSERT_TRUE(fields.ensureTargets(480, fieldHeight(1024, 768)));
    EXPECT_EQ(fields.mask().field().height(), 360);
    frames.run(0.7f, geometry);
    gputest::expectPixel(fields.mask().field(), 240, 180, {1, 1, 1, 0.7f}, 2.0f / 255.0f);
}

// The displacement is low-passed once at field size only for outputs above 4 Mpixels.
TEST_F(FrameworkLifecycleTest, InertiaPrefilterRunsForLargeOutputsOnly) {
    HelperFields fields;
    fields.enable({true, true});
    ASSERT_TRUE(fields.buildPrograms());
    ASSERT_TRUE(fields.ensureTargets(480, 270));
    FieldFrames frames(fields);
    const FrameGeometry half = frameGeometry(3840, 2160, RenderScale50, true);
    EXPECT_EQ(frames.run(0.5f, half).inertia, nullptr);
    gputest::expectPixel(fields.physics().inertiaField(), 10, 10, {0, 0, 0, 0}, 0.0f);

    const FrameGeometry full = frameGeometry(3840, 2160, RenderScaleFull, true);
    EXPECT_EQ(frames.run(0.5f, full).inertia, &fields.physics().inertiaField());
    gputest::expectPixel(fields.physics().inertiaField(), 10, 10, {0, 0, 0, 1}, 0.0f);
}

TEST_F(FrameworkLifecycleTest, WithoutItsBlitProgramTheOutputDrawsUnscaled) {
    ScaledOutput output("#version 410 core\nthis does not compile\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(output.buildProgram());
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Fragment Shader error: "), 0u);
    EXPECT_EQ(output.prepare(64, 32, {0, 0, 128, 64}), nullptr);
}

TEST_F(FrameworkLifecycleTest, ScaledOutputHoldsItsPooledTargetUntilDestroyed) {
    const std::size_t pooled = TargetPool::shared().size();
    auto owned = std::make_unique<ScaledOutput>();
    ScaledOutput& output = *owned;
    ASSERT_TRUE(output.buildProgram());
    RenderTarget* target = output.prepare(40, 20, {0, 0, 80, 40});
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width(), 40);
    EXPECT_EQ(output.prepare(40, 20, {0, 0, 80, 40}), target);
    EXPECT_EQ(TargetPool::shared().size(), pooled + 1);
    owned.reset();
    EXPECT_EQ(TargetPool::shared().size(), pooled);
}

}  // namespace
}  // namespace fx
