// The tile marks never miss a pixel that the generic inertia can move: for one displaced field
// texel, every tile holding a pixel whose taps read that texel is marked, and tiles beyond the
// taps' reach stay still; both for the low-pass disc over the physics field and for the single
// read of the pre-filtered field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "field_pass_fixture.h"
#include "framework/pipeline/inertia_tiles.h"

namespace fx::gltest {
namespace {

constexpr int kWidth = 400, kHeight = 240;  // 7 x 4 tiles, the last ones cut; 1.2 texels a pixel
constexpr int kFieldWidth = 480, kFieldHeight = 288;
constexpr int kTile = InertiaTiles::kTilePixels;
constexpr int kColumns = (kWidth + kTile - 1) / kTile, kRows = (kHeight + kTile - 1) / kTile;

struct Texel {
    int x, y;
};

// How the main program reads the displacement around a pixel: the first `taps` of the wrapper's
// golden-angle disc (the first lies at the pixel), within `reach` picture heights.
struct Reads {
    const char* what;
    bool prefiltered;  // inertiaField's rg, else physField's ba
    int taps;
    float reach;
};
constexpr Reads kDisc{"the disc over the physics field", false, 9, 0.04f};
constexpr Reads kPrefiltered{"one read of the pre-filtered field", true, 1, 0.0f};

// How a tile relates to the texel, from the taps at each of its pixels: `reads` when some tap
// gives the texel a clear share of its bilinear read, `near` when the texel lies within a few
// texels, and a block's rounding, of the square around some pixel's taps.
struct TileReach {
    bool reads = false;
    bool near = false;
};

std::vector<TileReach> reachOf(const Reads& reads, Texel spot) {
    std::vector<TileReach> tiles(kColumns * kRows);
    const float aspectYX = static_cast<float>(kHeight) / static_cast<float>(kWidth);
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            TileReach& tile = tiles[(py / kTile) * kColumns + px / kTile];
            for (int k = 0; k < reads.taps; ++k) {
                const float angle = 2.39996f * static_cast<float>(k);
                const float radius = k == 0 ? 0.0f : 0.04f * std::sqrt(static_cast<float>(k) / 8.0f);
                const float u = std::clamp((px + 0.5f) / kWidth + std::cos(angle) * radius * aspectYX, 0.0f, 1.0f);
                const float v = std::clamp((py + 0.5f) / kHeight + std::sin(angle) * radius, 0.0f, 1.0f);
                const float fx = u * kFieldWidth - 0.5f, fy = v * kFieldHeight - 0.5f;
                const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
                // Clamp to edge: texels past the border read the border texel.
                float share = 0.0f;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i) {
                        const int tx = std::clamp(x0 + i, 0, kFieldWidth - 1), ty = std::clamp(y0 + j, 0, kFieldHeight - 1);
                        if (tx != spot.x || ty != spot.y) continue;
                        share += (i ? fx - x0 : 1.0f - (fx - x0)) * (j ? fy - y0 : 1.0f - (fy - y0));
                    }
                tile.reads = tile.reads || share > 0.05f;
            }
            const float u = (px + 0.5f) / kWidth, v = (py + 0.5f) / kHeight, reach = reads.reach;
            const auto within = [](float pixel, float reach, int size, int texel) {
                const float lo = std::clamp(pixel - reach, 0.0f, 1.0f) * size - 0.5f;
                const float hi = std::clamp(pixel + reach, 0.0f, 1.0f) * size - 0.5f;
                const float slack = 4.0f + InertiaTiles::kBlockTexels;
                return texel >= lo - slack && texel <= hi + slack;
            };
            tile.near = tile.near || (within(u, reach * aspectYX, kFieldWidth, spot.x) &&
                                      within(v, reach, kFieldHeight, spot.y));
        }
    return tiles;
}

class InertiaTilesTest : public FieldPassTest {};

TEST_F(InertiaTilesTest, MarksEveryTileWhoseReadsReachADisplacedTexelAndNoOther) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Texel spot;
        float dx, dy;
        bool moves;  // the displacement is large enough to show
    };
    std::vector<Case> cases = {
        {"the bottom-left corner, read by every tap clamped there", {0, 0}, 0.0f, 0.003f, true},
        {"the top-right corner", {kFieldWidth - 1, kFieldHeight - 1}, -0.08f, 0.08f, true},
        {"a displacement that is not a number", {100, 200}, nan, 0.0f, true},
        {"a displacement too small to show", {240, 144}, 0.0009f, -0.0009f, false},
    };
    // Across a whole tile in each direction, so that every position against the tiles' edges
    // is met.
    for (int step = 0; step < 80; ++step) {
        cases.push_back({"a displacement stepping right", {200 + step, 150}, 0.05f, -0.02f, true});
        cases.push_back({"a displacement stepping up", {250, 100 + step}, 0.0f, 0.003f, true});
    }

    InertiaTiles tiles;
    ASSERT_TRUE(tiles.buildProgram());
    RenderTarget field;
    ASSERT_TRUE(field.create(kFieldWidth, kFieldHeight, TargetFormat::RGBA16F));
    const float aspectYX = static_cast<float>(kHeight) / static_cast<float>(kWidth);
    for (const Reads& reads : {kDisc, kPrefiltered})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << reads.what << ": " << c.what << " at texel " << c.spot.x << ", "
                                            << c.spot.y);
            // The other channels as the real fields hold them: a body velocity beside the spring
            // displacement, an opaque alpha beside the pre-filtered one.
            const float texel[4] = {reads.prefiltered ? c.dx : 0.5f, reads.prefiltered ? c.dy : -0.5f,
                                    reads.prefiltered ? 0.0f : c.dx, reads.prefiltered ? 1.0f : c.dy};
            if (reads.prefiltered)
                field.clear(0, 0, 0, 1);
            else
                field.clear(0.5f, -0.5f, 0, 0);
            glBindTexture(GL_TEXTURE_2D, field.texture());
            glTexSubImage2D(GL_TEXTURE_2D, 0, c.spot.x, c.spot.y, 1, 1, GL_RGBA, GL_FLOAT, texel);
            glBindTexture(GL_TEXTURE_2D, 0);

            const Viewport before = Viewport::current();
            const Viewport area{0, 0, kWidth, kHeight};
            ASSERT_TRUE(reads.prefiltered ? tiles.markForPrefiltered(field, area, quad)
                                          : tiles.markForDisc(field, area, aspectYX, quad));
            EXPECT_EQ(Viewport::current().width, before.width);
            EXPECT_EQ(gputest::glInteger(GL_FRAMEBUFFER_BINDING), 0);
            EXPECT_EQ(gputest::glInteger(GL_CURRENT_PROGRAM), 0);

            const Image marks = readBack(tiles.tileMarks());
            ASSERT_EQ(marks.width, kColumns);
            ASSERT_EQ(marks.height, kRows);
            const std::vector<TileReach> reach = reachOf(reads, c.spot);
            int moving = 0;
            for (int ty = 0; ty < kRows; ++ty)
                for (int tx = 0; tx < kColumns; ++tx) {
                    const bool marked = marks.at(tx, ty)[0] > 0.5f;
                    const TileReach& r = reach[ty * kColumns + tx];
                    moving += marked;
                    if (!c.moves) {
                        EXPECT_FALSE(marked) << "tile " << tx << ", " << ty;
                    } else if (r.reads) {
                        EXPECT_TRUE(marked) << "tile " << tx << ", " << ty << " reads the displaced texel";
                    } else if (!r.near) {
                        EXPECT_FALSE(marked) << "tile " << tx << ", " << ty << " is beyond the taps' reach";
                    }
                }
            if (c.moves) {
                EXPECT_LT(moving, kColumns * kRows) << "every tile marked: the marks save nothing";
            }
        }
    field.release();
    tiles.release();
}

}  // namespace
}  // namespace fx::gltest
