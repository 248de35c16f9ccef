// Input textures as real hosts hand them over: larger than the picture, with anything in the
// padding, and in float formats whose texels may hold colours above 1, NaN or infinity.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "e2e/e2e_fixture.h"

namespace fx::e2e {
namespace {

using reference::Image;
using reference::RGBA;

constexpr double kFrameSeconds = 1.0 / 30.0;

// Pictures are strips: the field passes, which cost the most on the slower renderers, are then
// 16 rows high.
constexpr int kWidth = 160, kHeight = 5;

// A striped blob at x = cx over a dark ground that is partly transparent: the alpha key and the
// luma key both find the blob, and the stripes make the poster differ from the picture.
Image movingBlob(float cx) {
    Image picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float dx = (x + 0.5f - cx) / 16.0f, dy = (y + 0.5f - 0.5f * kHeight) / (0.45f * kHeight);
            const RGBA stripe = (x / 3) % 2 ? RGBA{0.8f, 0.3f, 0.2f, 1.0f} : RGBA{0.3f, 0.5f, 0.95f, 1.0f};
            const float ground = 0.06f * static_cast<float>(x) / static_cast<float>(kWidth);
            picture.at(x, y) = dx * dx + dy * dy < 1.0f ? stripe : RGBA{0.6f * ground, 0.6f * ground, 0.3f * ground, 0.6f};
        }
    return reference::quantizeRGBA8(picture);
}

struct Feature {
    const char* what;
    std::function<void(EffectInstance&)> set;
};

// The picture in the lower left of a larger texture whose outside is `padding`.
std::unique_ptr<player::HostTexture> uploadPadded(const Image& picture, RGBA padding, FFGLTextureStruct& description) {
    Image texture(picture.width + 32, picture.height + 3, padding);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) texture.at(x, y) = picture.at(x, y);
    std::unique_ptr<player::HostTexture> uploaded = upload(texture);
    description = uploaded->description();
    description.Width = static_cast<uint32_t>(picture.width);
    description.Height = static_cast<uint32_t>(picture.height);
    return uploaded;
}

using HostInput = EffectTest;

// Every feature that reads the input, in a padded texture and in one of exactly the picture's
// size, at full and at half render scale, while the blob moves and the padding flickers between
// two loud colours: a pass that read the padding would show it along the right and top edges
// or as motion there.
TEST_F(HostInput, PaddedInputGivesTheFramesOfTheExactSizeInput) {
    const Feature features[] = {
        {"defaults", [](EffectInstance&) {}},
        {"Person, Luma Key, Volume 3D, edge smoothing",
         [](EffectInstance& i) {
             i.setOption("Scope", "Person");
             i.setOption("Mask_Source", "Luma Key");
             i.set("Volume_3D", 1.0f);
         }},
        {"Person, alpha, Studio 3D",
         [](EffectInstance& i) {
             i.setOption("Scope", "Person");
             i.set("Studio_3D", 1.0f);
         }},
        {"motion reveal, Inertia 2",
         [](EffectInstance& i) {
             i.setOption("Motion_Mode", "Motion");
             i.set("Motion", 1.0f);
             i.set("Inertia", 2.0f);
         }},
        {"debris",
         [](EffectInstance& i) {
             i.setOption("Scope", "Person");
             i.setOption("Material", "Sparks");
             i.set("Debris", 1.0f);
         }},
    };
    const RGBA paddings[] = {{1, 0, 1, 1}, {0, 1, 0, 1}};
    for (const char* scale : {"Full", "50%"})
        for (const Feature& feature : features) {
            SCOPED_TRACE(std::string(feature.what) + " at " + scale);
            std::unique_ptr<EffectInstance> padded = EffectInstance::create(*plugin, kWidth, kHeight);
            std::unique_ptr<EffectInstance> exact = EffectInstance::create(*plugin, kWidth, kHeight);
            ASSERT_NE(padded, nullptr);
            ASSERT_NE(exact, nullptr);
            for (EffectInstance* instance : {padded.get(), exact.get()}) {
                instance->setOption("Render_Scale", scale);
                feature.set(*instance);
            }
            for (int frame = 0; frame < 5; ++frame) {
                const Image picture = movingBlob(110.0f + 8.0f * frame);
                FFGLTextureStruct paddedDescription;
                const auto paddedInput = uploadPadded(picture, paddings[frame % 2], paddedDescription);
                const auto exactInput = upload(picture);
                padded->setTime(frame * kFrameSeconds);
                exact->setTime(frame * kFrameSeconds);
                ASSERT_TRUE(padded->process(paddedDescription));
                ASSERT_TRUE(exact->process(exactInput->description()));
                expectImagesNear(padded->viewportImage(), exact->viewportImage(), kRoundingTolerance,
                                 "frame " + std::to_string(frame));
            }
        }
}


std::unique_ptr<player::HostTexture> floatInput(GLenum internalFormat, const Image& picture) {
    return player::HostTexture::uploadFloat(picture.width, picture.height, reinterpret_cast<const float*>(picture.pixels.data()), internalFormat);
}

// The blob with colours above 1 along its middle row, as a float host gives it.
Image hdrBlob(float cx) {
    Image picture = movingBlob(cx);
    for (int x = 0; x < kWidth; ++x)
        if (picture.at(x, 2).a == 1.0f) picture.at(x, 2) = {2.5f, 1.2f, 0.4f, 1.0f};
    return picture;
}

// Every temporal pass at work: the key's edge eased at full resolution, the reveal's history,
// the mask field's easing, the motion trail and the body's spring.
void setEveryTemporalPass(EffectInstance& instance) {
    instance.setOption("Scope", "Person");
    instance.setOption("Motion_Mode", "Motion");
    instance.set("Motion", 0.5f);
    instance.set("Inertia", 1.5f);
    instance.set("Volume_3D", 1.0f);
}

// Two frames with six NaN and infinite texels on a moving subject, with every temporal pass at
// work: after them the instance draws what a twin that never saw them draws, to a step of the
// output, within kRecoveryFrames. The bad texels read as 0, a flash that leaves the reveal's
// trail and the body's swing of that moment, which die away as any other's. One case eases the
// key's edge at full resolution (its 8-bit copy then stands in for the input), one feeds the
// float input straight to the fields. The blob has colours above 1 in both.
TEST_F(HostInput, NonFiniteInputLeavesNoTraceAfterAFewFrames) {
    constexpr int kFirstBad = 6, kBadFrames = 2, kFrames = 24;
    constexpr int kRecoveryFrames = 15;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const RGBA bad[6] = {{nan, nan, nan, nan}, {inf, 0, 0, 1}, {0, -inf, 0, 1},
                         {0.5f, 0.5f, 0.5f, inf}, {nan, 0.2f, 0.2f, 1}, {-inf, inf, nan, -inf}};
    const struct {
        const char* what;
        GLenum format;
        bool person;
    } cases[] = {{"RGBA16F, Person, reveal 0.5", GL_RGBA16F, true}, {"RGBA32F, Full Frame", GL_RGBA32F, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<EffectInstance> dirty = EffectInstance::create(*plugin, kWidth, kHeight);
        std::unique_ptr<EffectInstance> clean = EffectInstance::create(*plugin, kWidth, kHeight);
        ASSERT_NE(dirty, nullptr);
        ASSERT_NE(clean, nullptr);
        for (EffectInstance* instance : {dirty.get(), clean.get()}) {
            if (c.person) {
                setEveryTemporalPass(*instance);
                continue;
            }
            instance->set("Inertia", 1.5f);
            instance->set("Volume_3D", 1.0f);
        }
        float differenceWhileBad = 0.0f;
        int lastDiffering = -1;
        for (int frame = 0; frame < kFrames; ++frame) {
            const float cx = 40.0f + 4.0f * frame;
            Image picture = hdrBlob(cx);
            const auto cleanInput = floatInput(c.format, picture);
            if (frame >= kFirstBad && frame < kFirstBad + kBadFrames)
                for (int i = 0; i < 6; ++i) picture.at(static_cast<int>(cx) - 3 + i, 1 + i % 3) = bad[i];
            const auto dirtyInput = floatInput(c.format, picture);
            dirty->setTime(frame * kFrameSeconds);
            clean->setTime(frame * kFrameSeconds);
            ASSERT_TRUE(dirty->process(dirtyInput->description()));
            ASSERT_TRUE(clean->process(cleanInput->description()));
            const float difference = reference::compareImages(dirty->viewportImage(), clean->viewportImage()).worst;
            if (frame >= kFirstBad && frame < kFirstBad + kBadFrames)
                differenceWhileBad = std::max(differenceWhileBad, difference);
            if (difference > kTolerance) lastDiffering = frame;
        }
        EXPECT_GT(differenceWhileBad, 0.1f) << "the bad texels reach the effect";
        const int recovery = lastDiffering + 1 - (kFirstBad + kBadFrames);
        EXPECT_LE(recovery, kRecoveryFrames) << "frames after the last bad one until the twins agree";
    }
}

// The blob with a soft key: its alpha falls from 1 to 0 over its outer half, so a moving edge
// eases at the smoothing's own rate. Colours above 1 along its middle row, as a float host
// gives them.
Image softHdrBlob(float cx) {
    Image picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float dx = (x + 0.5f - cx) / 16.0f, dy = (y + 0.5f - 0.5f * kHeight) / (0.45f * kHeight);
            const float key = std::clamp(2.0f * (1.0f - std::sqrt(dx * dx + dy * dy)), 0.0f, 1.0f);
            const RGBA stripe = y == 2 ? RGBA{2.5f, 1.2f, 0.4f, 1.0f}
                                       : (x / 3) % 2 ? RGBA{0.8f, 0.3f, 0.2f, 1.0f} : RGBA{0.3f, 0.5f, 0.95f, 1.0f};
            const float ground = 0.06f * static_cast<float>(x) / static_cast<float>(kWidth);
            const RGBA under{0.36f * ground, 0.36f * ground, 0.18f * ground, 0.6f};
            picture.at(x, y) = {stripe.r * key + under.r * (1.0f - key), stripe.g * key + under.g * (1.0f - key),
                                stripe.b * key + under.b * (1.0f - key), key + under.a * (1.0f - key)};
        }
    return picture;
}

// Twin instances fed the same frames, one of them disturbed once: every state kept from frame to
// frame settles on the same values whatever its past, so the twins draw identical frames again,
// byte for byte. The subject moves, then stands still: a state eased in steps that rounding
// cannot leave would keep a difference there for good (one step, to the end, after the bad
// texels). How long it takes is the effect's own memory: the bad texels' flash leaves a trail
// and a swing that last about a second, and a skipped frame (one interval of 1/15 s) changes the
// body's measured acceleration, whose kick the inertial spring carries and damps at its own rate,
// e^-3.5 per second (identical 40 frames after the skipped one on llvmpipe; without Inertia, 20).
TEST_F(HostInput, TwinInstancesDrawIdenticalFramesAgainAfterADisturbance) {
    constexpr int kFrames = 96, kStop = 20, kSettleFrames = 60;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    enum class Disturbance { OtherFirstFrames, SkippedFrame, BadTexels };
    struct Case {
        const char* what;
        Disturbance disturbance;
        int first, last;  // the frames disturbed
        std::unique_ptr<EffectInstance> instance;
        int lastDiffering = -1;
    };
    Case cases[] = {{"four other first frames", Disturbance::OtherFirstFrames, 0, 3, nullptr},
                    {"a frame the host skipped while the subject moves", Disturbance::SkippedFrame, 12, 12, nullptr},
                    {"six NaN and infinite texels in two frames of the still subject", Disturbance::BadTexels, 26, 27,
                     nullptr}};
    // One undisturbed twin for all.
    std::unique_ptr<EffectInstance> twin = EffectInstance::create(*plugin, kWidth, kHeight);
    ASSERT_NE(twin, nullptr);
    setEveryTemporalPass(*twin);
    for (Case& c : cases) {
        c.instance = EffectInstance::create(*plugin, kWidth, kHeight);
        ASSERT_NE(c.instance, nullptr);
        setEveryTemporalPass(*c.instance);
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        const float cx = 40.0f + 1.5f * static_cast<float>(std::min(frame, kStop));
        const Image picture = softHdrBlob(cx);
        const auto input = floatInput(GL_RGBA16F, picture);
        twin->setTime(frame * kFrameSeconds);
        ASSERT_TRUE(twin->process(input->description()));
        const Image expected = twin->viewportImage();
        for (Case& c : cases) {
            SCOPED_TRACE(c.what);
            const bool disturbedNow = frame >= c.first && frame <= c.last;
            Image seen = picture;
            if (disturbedNow && c.disturbance == Disturbance::OtherFirstFrames) seen = softHdrBlob(120.0f);
            if (disturbedNow && c.disturbance == Disturbance::BadTexels)
                for (int i = 0; i < 6; ++i)
                    seen.at(static_cast<int>(cx) - 14 + 2 * i, 1 + i % 3) = {i % 2 ? inf : nan, -inf, nan, 1.0f};
            if (disturbedNow && c.disturbance == Disturbance::SkippedFrame) {
                c.lastDiffering = frame;
                continue;
            }
            const auto seenInput = floatInput(GL_RGBA16F, seen);
            c.instance->setTime(frame * kFrameSeconds);
            ASSERT_TRUE(c.instance->process(seenInput->description()));
            if (reference::compareImages(c.instance->viewportImage(), expected).worst > 0.0f) c.lastDiffering = frame;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GE(c.lastDiffering, c.last) << "the disturbance shows";
        EXPECT_LE(c.lastDiffering - c.last, kSettleFrames) << "frames until the twins draw the same bytes";
    }
}

}  // namespace
}  // namespace fx::e2e
