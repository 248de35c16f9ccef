/*
 * Tests the CPU reference model of the poster effect and its image helpers. Each case builds an
 * Image, wraps it in an InputTexture, renders it with renderPoster and PosterParams, and compares
 * the result against an expected Image with compareImages. A case passes when the worst channel
 * difference is within tight. The cases cover flat band colours, source alpha and Mix, edge
 * inking, reading a picture inside a larger texture, and 8-bit quantisation.
 */
#include "reference/poster_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fx::reference {
namespace {

// This is an absolute bound on the worst per-channel difference, so it only absorbs float
// rounding; a wrong band or a wrong blend fails it.
constexpr float tight = 1e-5f;

Image flat(int w, int h, RGBA premultiplied) { return Image(w, h, premultiplied); }

// Every other PosterParams field keeps its default, so a case states only Levels and, where
// needed, Saturation.
PosterParams withLevels(float levels, float saturation = 1.0f) {
    PosterParams p;
    p.levels = levels;
    p.saturation = saturation;
    return p;
}

// A flat picture has no luma gradient, so every pixel is its band colour (times alpha).
TEST(PosterModel, FlatPictureTakesItsBandColour) {
    // Inputs and expectations are premultiplied. The alpha-0.5 case stores 0.3, which is a
    // straight 0.6: the same band as the opaque 0.6 case, and 0.68 × 0.5 = 0.34, 0.85 × 0.5 =
    // 0.425. The Levels 2.49 and 2.5 cases pin where the count of levels steps from two to three.
    const struct {
        const char* what;
        RGBA input;
        PosterParams params;
        RGBA expected;
    } cases[] = {
        {"luma exactly 1 stays in the top band", {1, 1, 1, 1}, withLevels(4), {0.97f, 0.97f, 0.97f, 1}},
        {"black is the bottom band", {0, 0, 0, 1}, withLevels(4), {0.02f, 0.02f, 0.02f, 1}},
        {"Levels 2.49 is two levels", {0.6f, 0.6f, 0.6f, 1}, withLevels(2.49f), {0.97f, 0.97f, 0.97f, 1}},
        // three levels: band 1 of 2, t 0.5, hue 0.475, value 0.775
        {"Levels 2.5 is three levels", {0.6f, 0.6f, 0.6f, 1}, withLevels(2.5f), {0.0f, 0.775f, 0.65875f, 1}},
        // four levels: band 2 of 3, hue 0.5333, value 0.85
        {"coloured band", {0.6f, 0.6f, 0.6f, 1}, withLevels(4), {0.0f, 0.68f, 0.85f, 1}},
        {"straight colour is banded, output premultiplied", {0.3f, 0.3f, 0.3f, 0.5f}, withLevels(4),
         {0.0f, 0.34f, 0.425f, 0.5f}},
        {"Saturation 0 gives the band's grey", {0.3f, 0.3f, 0.3f, 1}, withLevels(4, 0.0f), {0.7f, 0.7f, 0.7f, 1}},
    };
    for (const auto& c : cases) {
        const Image out = renderPoster(InputTexture(flat(6, 5, c.input)), c.params);
        const ImageDifference d = compareImages(out, flat(6, 5, c.expected));
        // On failure, the case name and the ImageDifference are streamed so the failing case can
        // be identified.
        EXPECT_LE(d.worst, tight) << c.what << ": " << d;
    }
}

TEST(PosterModel, OutputKeepsTheSourceAlphaAndMixZeroReturnsTheSource) {
    Image source(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Columns 0 to 3 are fully transparent. The others get alpha 0.25 × (y + 1), so rows
            // run 0.25, 0.5, 0.75, 1.0, and their colour is scaled by that alpha.
            const float a = x < 4 ? 0.0f : 0.25f * static_cast<float>(y + 1);
            source.at(x, y) = {a * 0.1f * static_cast<float>(x), a * 0.2f, a * 0.9f, a};
        }
    for (float mix : {0.0f, 0.5f, 1.0f}) {
        PosterParams params;
        params.mix = mix;
        const Image out = renderPoster(InputTexture(source), params);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const RGBA& p = out.at(x, y);
                // Exact equality: a transparent pixel must come out as all zeros for every Mix,
                // not merely close to zero.
                EXPECT_TRUE(p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0) << "transparent at " << x << "," << y;
            }
        // Only Mix 0 has a known expected image, the source itself; other mixes blend in the
        // poster output.
        if (mix == 0.0f) {
            const ImageDifference d = compareImages(out, source);
            EXPECT_LE(d.worst, tight) << d;
        }
    }
}

// Black left half, white right half: the 1.2-pixel Sobel step reaches two columns on each side.
TEST(PosterModel, InksLumaEdges) {
    Image picture(8, 3, {1, 1, 1, 1});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) picture.at(x, y) = {0, 0, 0, 1};
    for (float edges : {0.0f, 0.5f, 1.0f}) {
        PosterParams params;
        params.edges = edges;
        const Image out = renderPoster(InputTexture(picture), params);
        for (int x = 0; x < 8; ++x) {
            // 0.02 and 0.97 are the black and top band greens from the flat cases.
            const float band = x < 4 ? 0.02f : 0.97f;
            // The step lies between columns 3 and 4, so columns 2 to 5 are the two on each side.
            const bool inked = x >= 2 && x <= 5;
            // An inked pixel is scaled by 1 − edges. At edges 0.5 the white side's 0.97 becomes
            // 0.485, and edges 0 leaves every column at its band.
            EXPECT_NEAR(out.at(x, 1).g, inked ? band * (1.0f - edges) : band, tight) << "column " << x;
        }
    }
}

// Only the picture part of a larger texture is read; the output covers the viewport given.
TEST(PosterModel, ReadsThePictureInsideALargerTexture) {
    Image texture(8, 8, {1, 1, 1, 1});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texture.at(x, y) = {0.6f, 0.6f, 0.6f, 1};
    PosterParams params;
    params.edges = 0.0f;
    // The picture is the 4×4 grey corner of the 8×8 white texture, and the output size is the 5×3
    // viewport. Every pixel must be the 0.6 grey's band colour; reading any white texel would give
    // 0.97.
    const Image out = renderPoster(InputTexture(texture, 4, 4), params, 5, 3);
    EXPECT_LE(compareImages(out, flat(5, 3, {0.0f, 0.68f, 0.85f, 1})).worst, tight);
}

TEST(PosterModel, QuantisesAndComparesImages) {
    Image image(2, 1);
    image.at(0, 0) = {0.5f, 1.2f, -0.1f, 0.2f};
    image.at(1, 0) = {0.0f, 1.0f, 0.25f, 1.0f};
    const Image q = quantizeRGBA8(image);
    // 0.5 × 255 = 127.5 rounds up to 128. The out-of-range 1.2 and -0.1 clamp to 1 and 0, and 0.25
    // becomes 63.75, which rounds to 64.
    EXPECT_FLOAT_EQ(q.at(0, 0).r, 128 / 255.0f);
    EXPECT_FLOAT_EQ(q.at(0, 0).g, 1.0f);
    EXPECT_FLOAT_EQ(q.at(0, 0).b, 0.0f);
    EXPECT_FLOAT_EQ(q.at(1, 0).b, 64 / 255.0f);

    Image other = image;
    other.at(1, 0).b = 0.75f;
    // The images differ only in the blue of pixel (1,0), 0.75 against 0.25. That gives worst 0.5
    // at x 1, y 0, channel 2.
    const ImageDifference d = compareImages(other, image);
    EXPECT_FLOAT_EQ(d.worst, 0.5f);
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.channel, 2);
    // Different sizes (2×1 against 1×2) give an infinite worst difference rather than a
    // comparison.
    EXPECT_TRUE(std::isinf(compareImages(image, Image(1, 2)).worst));
}

}  // namespace
}  // namespace fx::reference
