// Body physics over a mask field of a moving subject, and the inertia pre-filter against the
// low-pass computed on the CPU.
#include <algorithm>
#include <cmath>

#include "field_pass_fixture.h"
#include "framework/fields/body_physics.h"
#include "framework/fields/frame_interval.h"
#include "framework/fields/mask_field.h"

namespace fx::gltest {
namespace {

namespace model = reference::fields;

// The field's size; pictures are twice as large.
constexpr int kWidth = 48;
constexpr int kHeight = 24;

// A subject on a transparent picture: opaque, with vertical stripes
// whose luma gives the flow something to track inside it.
struct Subject {
    float centreX;        // in picture pixels
    float halfWidth;      // a disc of this radius, or a band of the picture's height
    bool band;
};

Image pictureOf(const Subject& subject) {
    Image picture(2 * kWidth, 2 * kHeight);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - subject.centreX;
            const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(kHeight);
            const float distance = subject.band ? std::fabs(dx) : std::sqrt(dx * dx + dy * dy);
            const float cover = std::clamp(subject.halfWidth - distance, 0.0f, 1.0f);
            const float level = (x / 4) % 2 == 0 ? 0.8f : 0.5f;
            picture.at(x, y) = {level * cover, level * cover, level * cover, cover};
        }
    return picture;
}

float largestDisplacement(const Image& physField) {
    float largest = 0.0f;
    for (const RGBA& texel : physField.pixels) largest = std::max({largest, std::fabs(texel.b), std::fabs(texel.a)});
    return largest;
}

class BodyPhysicsTest : public FieldPassTest {
protected:
    void SetUp() override {
        FieldPassTest::SetUp();
        ASSERT_TRUE(mask.buildMaskPrograms());
        ASSERT_TRUE(mask.buildSmoothingProgram());
        ASSERT_TRUE(physics.buildProgram());
        ASSERT_TRUE(physics.buildInertiaProgram());
        ASSERT_TRUE(mask.makeTargets(kWidth, kHeight));
        ASSERT_TRUE(physics.makeTargets(kWidth, kHeight, true));
    }
    void TearDown() override {
        mask.release();
        physics.release();
        FieldPassTest::TearDown();
    }

    // One frame at 60 frames per second; returns physField.
    Image frame(const Subject& subject, float inertia) {
        const auto input = upload(pictureOf(subject));
        mask.run(frameInput(*input), {0.0f, 0.12f, 1.0f}, quad);
        physics.run(mask.field(), FrameInterval::kDefault, inertia, quad);
        return readBack(physics.field());
    }

    MaskField mask;
    BodyPhysics physics;
};

TEST_F(BodyPhysicsTest, AStillSubjectStaysAtRest) {
    for (int f = 0; f < 12; ++f) {
        const Image phys = frame({40.0f, 14.0f, false}, 2.0f);
        // Velocity and displacement both exactly 0.
        ASSERT_EQ(reference::compareImages(phys, Image(kWidth, kHeight)).worst, 0.0f) << "frame " << f;
    }
}

TEST_F(BodyPhysicsTest, ASubjectThatStartsMovingRightLagsThenSwingsPast) {
    // A wide band moving a quarter field texel per frame from the first frame on; the texel
    // watched stays inside it throughout.
    Subject band{40.0f, 20.0f, true};
    float lag = 0.0f;
    float swing = 0.0f;
    for (int f = 0; f < 36; ++f) {
        band.centreX += 0.5f;
        const Image phys = frame(band, 1.0f);
        if (f < 2) {
            EXPECT_EQ(largestDisplacement(phys), 0.0f) << "warm-up frame " << f;
            continue;
        }
        const RGBA watched = phys.at(27, 12);
        EXPECT_GT(watched.r, 0.05f) << "body velocity, frame " << f;
        if (f < 12)
            lag = std::min(lag, watched.b);
        else
            swing = std::max(swing, watched.b);
        EXPECT_LE(largestDisplacement(phys), 0.08f + 1e-4f) << "frame " << f;
    }
    EXPECT_LT(lag, -0.02f) << "the displacement lags behind the start";
    EXPECT_GT(swing, 0.005f) << "and swings back past rest";
}

TEST_F(BodyPhysicsTest, TheDisplacementStaysWithinItsLimit) {
    // A small disc darting right at the strongest Inertia drives the spring into its limit.
    Subject disc{30.0f, 14.0f, false};
    float largest = 0.0f;
    for (int f = 0; f < 30; ++f) {
        disc.centreX += 1.5f;
        largest = std::max(largest, largestDisplacement(frame(disc, 2.0f)));
    }
    EXPECT_NEAR(largest, 0.08f, 1e-4f);
}

TEST_F(BodyPhysicsTest, InertiaPrefilterIsTheLowPassOfTheDisplacement) {
    Subject disc{40.0f, 14.0f, false};
    for (int f = 0; f < 8; ++f) {
        disc.centreX += 1.0f;
        frame(disc, 1.0f);
    }
    const Image phys = readBack(physics.field());
    ASSERT_GT(largestDisplacement(phys), 0.01f);
    for (const float aspectYX : {0.5625f, 1.0f, 1.8f}) {
        SCOPED_TRACE("aspect " + std::to_string(aspectYX));
        physics.prefilterInertia(aspectYX, quad);
        expectImagesNear(readBack(physics.inertiaField()), model::quantizeHalf(model::inertiaLowPass(phys, aspectYX)),
                         2e-4f, "pre-filtered displacement");
    }
}

}  // namespace
}  // namespace fx::gltest
