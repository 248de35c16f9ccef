// The poster as the host receives it, against the CPU model of the effect.
#include "e2e/e2e_fixture.h"

#include <algorithm>

namespace fx::e2e {
namespace {

using reference::Image;
using reference::PosterParams;
using reference::RGBA;

constexpr int kWidth = 16, kHeight = 6;

RGBA premultiplied(float r, float g, float b, float a) { return {r * a, g * a, b * a, a}; }

// Stored as a host stores it, so the model sees the same texels as the GPU.
Image quantized(Image picture) { return reference::quantizeRGBA8(picture); }

Image flat(RGBA colour) { return quantized(Image(kWidth, kHeight, colour)); }

// A colour, not a grey, whose luma is `luma`: grey plus a luma-free offset, alternating in sign.
RGBA colourWithLuma(float luma, int variant) {
    const float room = std::min((1.0f - luma) / 0.587f, luma / 0.299f) * 0.5f;
    const float offset = variant % 2 == 0 ? room : -room;
    return {luma + 0.587f * offset, luma - 0.299f * offset, luma, 1.0f};
}

// Vertical and horizontal luma steps and a corner where four blocks meet.
Image step() { return checker(kWidth, kHeight, 2, 2); }

// Colours, alphas and luma steps all differ from pixel to pixel.
Image busy() {
    Image picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.at(x, y) = premultiplied(static_cast<float>(x % 4) / 3.0f, static_cast<float>(y) / (kHeight - 1.0f),
                                             static_cast<float>((x + y) % 3) / 2.0f, 0.25f + 0.25f * static_cast<float>(x % 4));
    return quantized(picture);
}

PosterParams with(float levels, float edges = 0.7f, float saturation = 1.0f, float hueShift = 0.3f) {
    PosterParams params;
    params.levels = levels;
    params.edges = edges;
    params.saturation = saturation;
    params.hueShift = hueShift;
    return params;
}

struct LookCase {
    std::string what;
    Image picture;
    PosterParams params;
    float tolerance;
};

std::vector<LookCase> everyBand(int levels) {
    std::vector<LookCase> cases;
    for (int band = 0; band < levels; ++band) {
        const float luma = (static_cast<float>(band) + 0.5f) / static_cast<float>(levels);
        cases.push_back({"Levels " + std::to_string(levels) + ", band " + std::to_string(band),
                         flat(colourWithLuma(luma, band)), with(static_cast<float>(levels)), kRoundingTolerance});
    }
    return cases;
}

// Each case gets its own instance: a change of picture between frames is motion to the
// framework, whose inertia would then displace the next frame.
void expectLooks(const player::ModuleHost& plugin, const std::vector<LookCase>& cases) {
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<EffectInstance> instance = EffectInstance::create(plugin, kWidth, kHeight);
        ASSERT_NE(instance, nullptr);
        instance->setPoster(c.params);
        const Image expected = reference::renderPoster(reference::InputTexture(c.picture), c.params);
        expectImagesNear(instance->render(c.picture), expected, c.tolerance, c.what);
    }
}

using PosterLook = EffectTest;

TEST_F(PosterLook, FlatColoursTakeTheColourOfTheirBand) {
    std::vector<LookCase> cases = everyBand(4);
    const std::vector<LookCase> eight = everyBand(8);
    cases.insert(cases.end(), eight.begin(), eight.end());
    expectLooks(*plugin, cases);
}

TEST_F(PosterLook, LevelsSaturationAndTheTopBand) {
    const Image grey06 = flat({0.6f, 0.6f, 0.6f, 1});
    expectLooks(*plugin, {
        {"Levels 2 shows no hue", flat({0.3f, 0.3f, 0.3f, 1}), with(2, 0.7f, 1.0f, 0.8f), kRoundingTolerance},
        {"Levels 2.49 is two levels", grey06, with(2.49f), kRoundingTolerance},
        {"Levels 2.5 is three levels", grey06, with(2.5f), kRoundingTolerance},
        {"Levels 8", grey06, with(8), kRoundingTolerance},
        {"Saturation 0 gives the band's grey", flat({0.4f, 0.4f, 0.4f, 1}), with(4, 0.7f, 0.0f), kRoundingTolerance},
        {"luma exactly 1 is grey 0.97", flat({1, 1, 1, 1}), with(8), kRoundingTolerance},
        {"half alpha keeps its alpha", flat(premultiplied(0.6f, 0.6f, 0.6f, 0.5f)), with(4), kRoundingTolerance},
    });
}

TEST_F(PosterLook, InkFollowsLumaSteps) {
    expectLooks(*plugin, {
        {"a flat picture gets no ink", flat({0.5f, 0.2f, 0.9f, 1}), with(4, 1.0f), kRoundingTolerance},
        {"Edges 0 draws no ink", step(), with(4, 0.0f), kTolerance},
        {"Edges 0.7 on a sharp step", step(), with(4, 0.7f), kTolerance},
        {"Edges 1 on a sharp step", step(), with(4, 1.0f), kTolerance},
    });
}

TEST_F(PosterLook, MixZeroGivesTheSourceBack) {
    const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, kWidth, kHeight);
    ASSERT_NE(instance, nullptr);
    instance->set("Mix", 0.0f);
    const Image source = busy();
    expectImagesNear(instance->render(source), source, kRoundingTolerance, "Mix 0");
}

// Motion reveal at full strength on a still picture: nothing has moved, so the source shows.
TEST_F(PosterLook, FullRevealOfAStillPictureGivesTheSourceBack) {
    const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, kWidth, kHeight);
    ASSERT_NE(instance, nullptr);
    instance->set("Motion_Mode", 1.0f);
    instance->set("Motion", 1.0f);
    const Image source = busy();
    expectImagesNear(instance->render(source), source, kRoundingTolerance, "Motion 1");
}

// The output alpha is the input alpha, whatever the mix: transparent stays exactly transparent.
TEST_F(PosterLook, TransparentInputGivesTransparentOutput) {
    Image picture = step();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth / 4; ++x) picture.at(x, y) = {};
    for (float mix : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE("Mix " + std::to_string(mix));
        const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, kWidth, kHeight);
        ASSERT_NE(instance, nullptr);
        instance->set("Mix", mix);
        const Image output = instance->render(picture);
        expectImagesNear(crop(output, 0, 0, kWidth / 4, kHeight), Image(kWidth / 4, kHeight), 0.0f,
                         "the transparent part");
    }
}

}  // namespace
}  // namespace fx::e2e
