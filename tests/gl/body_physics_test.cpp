// Body physics over a mask field of a moving subject: each step against the CPU model, the flow
// window's one-read form against the direct form, and the inertia pre-filter against the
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
    float centreY = static_cast<float>(kHeight);
};

Image pictureOf(const Subject& subject) {
    Image picture(2 * kWidth, 2 * kHeight);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - subject.centreX;
            const float dy = static_cast<float>(y) + 0.5f - subject.centreY;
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

class BodyPhysicsTest : public MaskFieldTest {
protected:
    BodyPhysicsTest() : MaskFieldTest(false) {}
    void SetUp() override {
        MaskFieldTest::SetUp();
        ASSERT_TRUE(physics.buildPrograms());
        ASSERT_TRUE(physics.buildInertiaProgram());
        ASSERT_TRUE(mask.makeTargets(kWidth, kHeight));
        ASSERT_TRUE(physics.makeTargets(kWidth, kHeight, true));
    }
    // One frame at 60 frames per second; returns physField.
    Image frame(const Subject& subject, float inertia) {
        const auto input = upload(pictureOf(subject));
        mask.run(frameInput(*input), {0.0f, 0.12f, 1.0f}, quad);
        physics.run(mask.field(), FrameInterval::kDefault, inertia, quad);
        return readBack(physics.field());
    }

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

// Two computations of the physics that are equal but for float rounding, which the half-float
// targets may round to neighbouring values: one step of the half float apart at most (a 1/2048
// to 1/1024 part of the value). Near 0 the rounding of the window's sums sets the difference
// instead: one step at 1/32 (3e-5).
void expectWithinAHalfStep(const Image& actual, const Image& expected, const std::string& what) {
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const float a = actual.at(x, y)[c], e = expected.at(x, y)[c];
                int exponent = 0;
                std::frexp(std::max({std::fabs(a), std::fabs(e), 1.0f / 32.0f}), &exponent);
                const float step = std::ldexp(1.0f, exponent - 11);
                ASSERT_LE(std::fabs(a - e), step) << what << " at (" << x << ", " << y << ") channel " << c << ": "
                                                  << a << " against " << e;
            }
}

// The physics field and the spring's pair after each step, against the model's step from the
// same mask field and last state, within a half-float step. A stiffness of 96 rather than 101, a
// velocity memory of 1/1.6 s rather than 1/1.5 s, a lambda of 0.025 rather than 0.02 of the
// trace or a confidence full at 220 rather than 200 each put some value several steps off.
TEST_F(BodyPhysicsTest, EachStepIsTheModelsStep) {
    struct Scene {
        const char* what;
        Subject subject;
        float stepX, stepY;  // picture pixels per frame
        int movingFrames;    // then it stands still
        float dt, inertia;
    };
    constexpr int kFrames = 10;
    const Scene scenes[] = {
        {"disc starting right and down", {30.0f, 12.0f, false, 26.0f}, 1.5f, -0.5f, kFrames, 1.0f / 60.0f, 2.0f},
        {"band moving left at 30 frames a second", {60.0f, 14.0f, true}, -1.0f, 0.0f, kFrames, 1.0f / 30.0f, 1.0f},
        {"disc stopping", {40.0f, 12.0f, false}, 1.5f, 0.0f, 5, 1.0f / 60.0f, 1.0f},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        ASSERT_TRUE(physics.makeTargets(kWidth, kHeight, false));
        Subject subject = scene.subject;
        float moved = 0.0f;
        for (int f = 0; f < kFrames; ++f) {
            const model::PhysicsState last{readBack(physics.field()), readBack(physics.velocityField())};
            const auto input = upload(pictureOf(subject));
            mask.run(frameInput(*input), {0.0f, 0.12f, 1.0f}, quad);
            physics.run(mask.field(), scene.dt, scene.inertia, quad);
            const model::PhysicsState expected =
                model::physicsPass(readBack(mask.field()), last, scene.dt, scene.inertia, f >= 2);
            const std::string frame = "frame " + std::to_string(f);
            const Image phys = readBack(physics.field());
            expectWithinAHalfStep(phys, expected.physField, "physField, " + frame);
            expectWithinAHalfStep(readBack(physics.velocityField()), expected.physVTex, "physVTex, " + frame);
            moved = std::max(moved, largestDisplacement(phys));
            if (f < scene.movingFrames) {
                subject.centreX += scene.stepX;
                subject.centreY += scene.stepY;
            }
        }
        EXPECT_GT(moved, 0.01f) << "the scene must drive the spring";
    }
}

// The direct form: the flow window works out the signal's differences, and the neighbour
// velocity reads the mask and the velocity, from filtered reads of the fields at every sample.
const char kDirectWindow[] = R"(
float sig( vec2 q )
{
	return signalOf( texture( fieldTex, q ) );
}
vec3 windowSignal( vec2 q )
{
	vec2 e = fieldTexel;
	return vec3( sig( q + vec2( e.x, 0.0 ) ) - sig( q - vec2( e.x, 0.0 ) ),
	             sig( q + vec2( 0.0, e.y ) ) - sig( q - vec2( 0.0, e.y ) ),
	             sig( q ) - lastSignalOf( texture( physVTex, q ) ) );
}
vec3 windowSignalAt( ivec2 texel )
{
	return windowSignal( ( vec2( texel ) + 0.5 ) * fieldTexel );
}
vec3 neighbourAt( vec2 q )
{
	return vec3( texture( fieldTex, q ).g, texture( physTex, q ).rg );
}
)";

void copyTarget(const RenderTarget& from, const RenderTarget& to) {
    ffglex::ScopedFBOBinding binding(to.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer());
    glBlitFramebuffer(0, 0, from.width(), from.height(), 0, 0, to.width(), to.height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

float largestVelocity(const Image& physField) {
    float largest = 0.0f;
    for (const RGBA& texel : physField.pixels) largest = std::max({largest, std::fabs(texel.r), std::fabs(texel.g)});
    return largest;
}

// A grid without its margin is off by many steps along the border.
TEST_F(BodyPhysicsTest, TheSignalGridGivesWhatTheDirectFormGives) {
    BodyPhysics direct(kDirectWindow);
    ASSERT_TRUE(direct.buildPrograms());
    struct Scene {
        const char* what;
        Subject subject;
        float stepX, stepY;  // picture pixels per frame
        float dt;
    };
    // Motion across and along every border and into a corner, where the window reaches
    // outside the field; and a still subject touching the edges.
    const Scene scenes[] = {
        {"still disc on the left edge", {6.0f, 14.0f, false}, 0.0f, 0.0f, FrameInterval::kDefault},
        {"disc leaving through the left edge", {20.0f, 14.0f, false}, -1.5f, 0.0f, FrameInterval::kDefault},
        {"band entering through the right edge", {110.0f, 16.0f, true}, -1.0f, 0.0f, 1.0f / 30.0f},
        {"disc along the top edge into the corner", {60.0f, 12.0f, false, 44.0f}, 1.25f, 0.25f, 1.0f / 60.0f},
        {"disc rising through the bottom edge", {30.0f, 12.0f, false, -6.0f}, 0.5f, 1.0f, 1.0f / 240.0f},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        ASSERT_TRUE(physics.makeTargets(kWidth, kHeight, false));
        ASSERT_TRUE(direct.makeTargets(kWidth, kHeight, false));
        Subject subject = scene.subject;
        float moved = 0.0f;
        for (int f = 0; f < 16; ++f) {
            const auto input = upload(pictureOf(subject));
            mask.run(frameInput(*input), {0.0f, 0.12f, 1.0f}, quad);
            physics.run(mask.field(), scene.dt, 2.0f, quad);
            direct.run(mask.field(), scene.dt, 2.0f, quad);
            const std::string frame = "frame " + std::to_string(f);
            const Image phys = readBack(physics.field());
            expectWithinAHalfStep(phys, readBack(direct.field()), "physField, " + frame);
            expectWithinAHalfStep(readBack(physics.velocityField()), readBack(direct.velocityField()),
                                  "physVTex, " + frame);
            moved = std::max(moved, largestVelocity(phys));
            // The direct form starts the next frame from the same state, so each frame compares one
            // step rather than two feedback loops drifting apart by rounding.
            copyTarget(physics.field(), direct.field());
            copyTarget(physics.velocityField(), direct.velocityField());
            subject.centreX += scene.stepX;
            subject.centreY += scene.stepY;
        }
        if (scene.stepX != 0.0f || scene.stepY != 0.0f)
            EXPECT_GT(moved, 0.1f) << "the scene must set the body moving";
        else
            EXPECT_EQ(moved, 0.0f);
    }
}

}  // namespace
}  // namespace fx::gltest
