// The tile marks never miss a pixel that the inertia's low-pass disc can move: for one displaced
// field texel, every tile holding a pixel whose taps read that texel is marked, and tiles beyond
// the disc's reach stay still.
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

// How a tile relates to the texel, from the wrapper's nine taps at each of its pixels: `reads`
// when some tap gives the texel a clear share of its bilinear read, `near` when the texel lies
// within a few texels, and a block's rounding, of the square around some pixel's disc.
struct TileReach {
    bool reads = false;
    bool near = false;
};

std::vector<TileReach> reachOf(Texel spot) {
    std::vector<TileReach> tiles(kColumns * kRows);
    const float aspectYX = static_cast<float>(kHeight) / static_cast<float>(kWidth);
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            TileReach& tile = tiles[(py / kTile) * kColumns + px / kTile];
            for (int k = 0; k < 9; ++k) {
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
            const float u = (px + 0.5f) / kWidth, v = (py + 0.5f) / kHeight, reach = 0.04f;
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

TEST_F(InertiaTilesTest, MarksEveryTileWhoseDiscsReadADisplacedTexelAndNoOther) {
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
    RenderTarget physField;
    ASSERT_TRUE(physField.create(kFieldWidth, kFieldHeight, TargetFormat::RGBA16F));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " at texel " << c.spot.x << ", " << c.spot.y);
        physField.clear(0, 0, 0, 0);
        const float texel[4] = {0.0f, 0.0f, c.dx, c.dy};
        glBindTexture(GL_TEXTURE_2D, physField.texture());
        glTexSubImage2D(GL_TEXTURE_2D, 0, c.spot.x, c.spot.y, 1, 1, GL_RGBA, GL_FLOAT, texel);
        glBindTexture(GL_TEXTURE_2D, 0);

        const Viewport before = Viewport::current();
        ASSERT_TRUE(tiles.mark(physField, {0, 0, kWidth, kHeight},
                               static_cast<float>(kHeight) / static_cast<float>(kWidth), quad));
        EXPECT_EQ(Viewport::current().width, before.width);
        EXPECT_EQ(gputest::glInteger(GL_FRAMEBUFFER_BINDING), 0);
        EXPECT_EQ(gputest::glInteger(GL_CURRENT_PROGRAM), 0);

        const Image marks = readBack(tiles.tileMarks());
        ASSERT_EQ(marks.width, kColumns);
        ASSERT_EQ(marks.height, kRows);
        const std::vector<TileReach> reach = reachOf(c.spot);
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
                    EXPECT_FALSE(marked) << "tile " << tx << ", " << ty << " is beyond the disc's reach";
                }
            }
        if (c.moves) {
            EXPECT_LT(moving, kColumns * kRows) << "every tile marked: the marks save nothing";
        }
    }
    physField.release();
    tiles.release();
}

}  // namespace
}  // namespace fx::gltest
