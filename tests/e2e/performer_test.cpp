// What the helper fields let the effect do with a performer, through the built module: the
// motion reveal, the relief that lights only the keyed subject, Studio_3D's tube and drop
// shadow, and the generic inertia that makes the poster ride the moving body.
#include <cmath>

#include "e2e/e2e_fixture.h"

namespace fx::e2e {
namespace {

using reference::Image;
using reference::RGBA;

constexpr double kFrameSeconds = 1.0 / 30.0;

// Two saturated colours in vertical stripes, so the poster differs from the picture everywhere.
RGBA stripe(int x) { return (x / 3) % 2 ? RGBA{0.8f, 0.3f, 0.2f, 1.0f} : RGBA{0.2f, 0.4f, 0.9f, 1.0f}; }

// A striped disc at (cx, cy) of radius r over `background`; the stripes move with the disc.
Image disc(int width, int height, float cx, float cy, float r, RGBA background) {
    Image picture(width, height, background);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) < r)
                picture.at(x, y) = stripe(x - static_cast<int>(std::lround(cx)) + 1000);
    return picture;
}

float channelDifference(const RGBA& a, const RGBA& b) {
    float worst = 0.0f;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::fabs(a[c] - b[c]));
    return worst;
}

// The mean of the largest channel difference over a rectangle.
float meanDifference(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    float sum = 0.0f;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += channelDifference(a.at(x, y), b.at(x, y));
    return sum / static_cast<float>((x1 - x0) * (y1 - y0));
}

// Renders `frames` frames of a still picture, time advancing, and returns the last.
Image settle(EffectInstance& instance, const Image& picture, int frames) {
    const std::unique_ptr<player::HostTexture> input = upload(picture);
    for (int frame = 0; frame < frames; ++frame) {
        instance.setTime(frame * kFrameSeconds);
        EXPECT_TRUE(instance.process(input->description()));
    }
    return instance.viewportImage();
}

using Performer = EffectTest;

TEST_F(Performer, MotionRevealShowsThePosterOnlyWhereSomethingMoves) {
    constexpr int kWidth = 96, kHeight = 48;
    constexpr RGBA kGrey = {0.5f, 0.5f, 0.5f, 1.0f};
    const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, kWidth, kHeight);
    ASSERT_NE(instance, nullptr);
    instance->setOption("Motion_Mode", "Motion");
    instance->set("Motion", 1.0f);

    const Image still = disc(kWidth, kHeight, 30, 24, 12, kGrey);
    expectImagesNear(settle(*instance, still, 6), still, 2.0f / 255.0f, "a still picture");

    Image picture;
    for (int frame = 0; frame < 6; ++frame) {
        picture = disc(kWidth, kHeight, 30.0f + 4.0f * frame, 24, 12, kGrey);
        const std::unique_ptr<player::HostTexture> input = upload(picture);
        instance->setTime((6 + frame) * kFrameSeconds);
        ASSERT_TRUE(instance->process(input->description()));
    }
    const Image output = instance->viewportImage();
    // The disc now spans x 38..62: the poster shows there, the still right edge stays the source.
    EXPECT_GT(meanDifference(output, picture, 44, 16, 56, 32), 0.15f) << "where the disc moves";
    EXPECT_LE(meanDifference(output, picture, 80, 0, 96, 48), 2.0f / 255.0f) << "where nothing moved";
}

// The mean of the largest channel difference over the pixels whose centres lie between two
// distances from (cx, cy).
float ringDifference(const Image& a, const Image& b, float cx, float cy, float inner, float outer) {
    float sum = 0.0f;
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d < inner || d >= outer) continue;
            sum += channelDifference(a.at(x, y), b.at(x, y));
            ++count;
        }
    return sum / static_cast<float>(count);
}

// Renders the picture with Scope "Person" and one parameter at 0 and at 1.
std::pair<Image, Image> offAndOn(const player::ModuleHost& plugin, const Image& picture, const char* parameter,
                                 const char* maskSource) {
    Image result[2];
    for (int on = 0; on < 2; ++on) {
        const std::unique_ptr<EffectInstance> instance = EffectInstance::create(plugin, picture.width, picture.height);
        if (instance == nullptr) return {};
        instance->setOption("Scope", "Person");
        instance->setOption("Mask_Source", maskSource);
        instance->set(parameter, static_cast<float>(on));
        result[on] = settle(*instance, picture, 4);
    }
    return {result[0], result[1]};
}

// A luma key finds the bright disc on a dark, opaque ground: the relief lights the disc only.
TEST_F(Performer, VolumeLightsTheKeyedSubjectOnly) {
    const Image picture = disc(64, 48, 32, 24, 14, {0.03f, 0.03f, 0.03f, 1.0f});
    const auto [flat, lit] = offAndOn(*plugin, picture, "Volume_3D", "Luma Key");
    ASSERT_EQ(lit.width, 64);
    EXPECT_GT(ringDifference(lit, flat, 32, 24, 9, 14), 0.04f) << "the subject's rounded rim";
    EXPECT_LE(ringDifference(lit, flat, 32, 24, 17, 100), 1.0f / 255.0f) << "the ground";
}

// An alpha-keyed subject on a transparent ground: a tube along its outline, and a shadow that
// falls below and to the right of it only.
TEST_F(Performer, StudioTubeAndDropShadowOnTheTransparentGround) {
    const Image picture = disc(96, 64, 48, 32, 14, {});
    const auto [flat, studio] = offAndOn(*plugin, picture, "Studio_3D", "Alpha (KyvAlpha)");
    ASSERT_EQ(studio.width, 96);
    EXPECT_GT(ringDifference(studio, flat, 48, 32, 11, 14), 0.08f) << "the tube just inside the outline";
    // Just outside the disc, along the diagonal: below right is shadowed, above left is clear.
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(flat.at(58 + step, 22 - step).a, 0.0f);
        EXPECT_GT(studio.at(58 + step, 22 - step).a, 0.2f) << "below right";
        EXPECT_LT(studio.at(38 - step, 42 + step).a, 0.02f) << "above left";
    }
}

// Two instances see the same disc rest, start moving right, run and stop: one with the generic
// inertia at full strength, one without. At rest they agree exactly; while the disc speeds up
// the poster lags behind it; after it stops the spring settles and they agree again.
TEST_F(Performer, InertiaLagsBehindAStartAndSettlesAfterAStop) {
    constexpr int kWidth = 128, kHeight = 32;
    const std::unique_ptr<EffectInstance> rigid = EffectInstance::create(*plugin, kWidth, kHeight);
    const std::unique_ptr<EffectInstance> soft = EffectInstance::create(*plugin, kWidth, kHeight);
    ASSERT_NE(rigid, nullptr);
    ASSERT_NE(soft, nullptr);
    rigid->set("Inertia", 0.0f);
    soft->set("Inertia", 2.0f);
    const Image ground(kWidth, kHeight);

    // Alpha-weighted mean x of the picture: where the poster puts the disc.
    const auto centreX = [](const Image& image) {
        double sum = 0.0, weight = 0.0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                sum += (x + 0.5) * image.at(x, y).a;
                weight += image.at(x, y).a;
            }
        return sum / weight;
    };
    float position = 40.0f;
    float largestLag = 0.0f;        // the poster left of the disc while it speeds up
    float largestOvershoot = 0.0f;  // the poster past the disc after it stopped
    for (int frame = 0; frame < 60; ++frame) {
        const bool moving = frame >= 8 && frame < 16;
        if (moving) position += 3.0f;
        const std::unique_ptr<player::HostTexture> input = upload(disc(kWidth, kHeight, position, 16, 10, {}));
        for (EffectInstance* instance : {rigid.get(), soft.get()}) {
            instance->setTime(frame * kFrameSeconds);
            ASSERT_TRUE(instance->process(input->description()));
        }
        const Image a = rigid->viewportImage(), b = soft->viewportImage();
        const float offset = static_cast<float>(centreX(b) - centreX(a));
        if (frame < 8)
            expectImagesNear(b, a, 0.0f, "at rest, frame " + std::to_string(frame));
        if (moving) largestLag = std::max(largestLag, -offset);
        if (frame >= 16) largestOvershoot = std::max(largestOvershoot, offset);
        if (frame == 59)
            expectImagesNear(b, a, 0.0f, "long after the stop");
    }
    EXPECT_GT(largestLag, 2.0f) << "pixels the poster lags behind the start";
    EXPECT_GT(largestOvershoot, 1.0f) << "pixels the poster swings past the stop";
}

// Mix is a dry/wet control: while the inertia displaces the poster, Mix 0 gives the source as
// it is and Mix 0.5 lays the displaced poster over it at half strength. A disc starts, runs and
// stops over a dark ramp, which the luma key leaves out; an instance with Inertia 0 shows that
// the poster did move.
TEST_F(Performer, MixZeroGivesTheUndisplacedSourceWhileTheBodyMoves) {
    // A strip: the field passes, which cost the most on the slower renderers, are then 16 rows high.
    constexpr int kWidth = 192, kHeight = 6;
    struct Twin {
        float mix, inertia;
        std::unique_ptr<EffectInstance> instance;
    };
    Twin twins[] = {{0.0f, 2.0f, nullptr}, {0.5f, 2.0f, nullptr}, {1.0f, 2.0f, nullptr}, {1.0f, 0.0f, nullptr}};
    for (Twin& twin : twins) {
        twin.instance = EffectInstance::create(*plugin, kWidth, kHeight);
        ASSERT_NE(twin.instance, nullptr);
        twin.instance->setOption("Scope", "Person");
        twin.instance->setOption("Mask_Source", "Luma Key");
        twin.instance->set("Edge_Smooth", 0.0f);
        twin.instance->set("Mix", twin.mix);
        twin.instance->set("Inertia", twin.inertia);
    }
    float position = 30.0f;
    float largestDisplacement = 0.0f;
    for (int frame = 0; frame < 16; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame >= 4 && frame < 12) position += 3.0f;
        Image picture = disc(kWidth, kHeight, position, 3, 10, {});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (picture.at(x, y).a == 0.0f) picture.at(x, y) = RGBA{0.15f * x / kWidth, 0.02f, 0.1f, 1.0f};
        picture = reference::quantizeRGBA8(picture);
        const std::unique_ptr<player::HostTexture> input = upload(picture);
        Image out[4];
        for (int i = 0; i < 4; ++i) {
            twins[i].instance->setTime(frame * kFrameSeconds);
            ASSERT_TRUE(twins[i].instance->process(input->description()));
            out[i] = twins[i].instance->viewportImage();
        }
        expectImagesNear(out[0], picture, kRoundingTolerance, "Mix 0 against the source");
        Image half(kWidth, kHeight);
        for (size_t p = 0; p < half.pixels.size(); ++p) {
            const RGBA &a = picture.pixels[p], &b = out[2].pixels[p];
            half.pixels[p] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, (a.a + b.a) / 2};
        }
        expectImagesNear(out[1], half, kTolerance, "Mix 0.5 against the source and the Mix 1 poster");
        largestDisplacement = std::max(largestDisplacement, reference::compareImages(out[2], out[3]).worst);
    }
    EXPECT_GT(largestDisplacement, 0.25f) << "the poster with Inertia 2 against Inertia 0";
}

}  // namespace
}  // namespace fx::e2e
