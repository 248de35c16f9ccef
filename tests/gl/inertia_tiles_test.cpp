// The tile marks never miss a pixel that the generic inertia can move: for a displacement field,
// every tile holding a pixel whose low-passed displacement shows is marked, and tiles beyond the
// taps' reach of every displaced texel stay still; both for the low-pass disc over the physics
// field and for the single read of the pre-filtered field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "field_pass_fixture.h"
#include "framework/glsl_constants.h"
#include "framework/pipeline/inertia_tiles.h"

namespace fx::gltest {
namespace {

constexpr int kWidth = 400, kHeight = 240;  // 7 x 4 tiles, the last ones cut; 1.2 texels a pixel
constexpr int kFieldWidth = 480, kFieldHeight = 288;
constexpr int kTile = InertiaTiles::kTilePixels;
constexpr int kColumns = (kWidth + kTile - 1) / kTile, kRows = (kHeight + kTile - 1) / kTile;
// The wrapper fades the displacement in from this length; below it the picture does not move.
constexpr float kShows = kInertiaStill;

// How the main program reads the displacement around a pixel: the first `taps` of the wrapper's
// golden-angle disc (the first lies at the pixel, counted twice), within `reach` picture heights.
struct Reads {
    const char* what;
    bool prefiltered;  // inertiaField's rg, else physField's ba
    int taps;
    float reach;
};
constexpr Reads kDisc{"the disc over the physics field", false, 9, 0.04f};
constexpr Reads kPrefiltered{"one read of the pre-filtered field", true, 1, 0.0f};

// The displacement per field texel, row 0 at the bottom.
struct Displacement {
    std::vector<float> x = std::vector<float>(kFieldWidth * kFieldHeight, 0.0f);
    std::vector<float> y = std::vector<float>(kFieldWidth * kFieldHeight, 0.0f);
    // Not below the marks' threshold (nor a number): counts as moving.
    bool large(int tx, int ty) const {
        const int i = ty * kFieldWidth + tx;
        return !(std::hypot(x[i], y[i]) < kShows * 0.9f);
    }
};

// How a tile relates to the field, from the taps at each of its pixels: `shows` when some
// pixel's low-passed displacement comes near to showing (within the rounding of half floats and
// filtering), `near` when a large texel lies within a few texels, and a block's rounding, of the
// square around the tile's taps.
struct TileReach {
    bool shows = false;
    bool near = false;
};

std::vector<TileReach> reachOf(const Reads& reads, const Displacement& d) {
    std::vector<TileReach> tiles(kColumns * kRows);
    const float aspectYX = static_cast<float>(kHeight) / static_cast<float>(kWidth);
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            float sumX = 0.0f, sumY = 0.0f, weights = 0.0f;
            for (int k = 0; k < reads.taps; ++k) {
                const float angle = 2.39996f * static_cast<float>(k);
                const float radius = k == 0 ? 0.0f : 0.04f * std::sqrt(static_cast<float>(k) / 8.0f);
                const float u = std::clamp((px + 0.5f) / kWidth + std::cos(angle) * radius * aspectYX, 0.0f, 1.0f);
                const float v = std::clamp((py + 0.5f) / kHeight + std::sin(angle) * radius, 0.0f, 1.0f);
                const float fx = u * kFieldWidth - 0.5f, fy = v * kFieldHeight - 0.5f;
                const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
                const float w = k == 0 ? 2.0f : 1.0f;
                weights += w;
                // Clamp to edge: texels past the border read the border texel.
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i) {
                        const float share = (i ? fx - x0 : 1.0f - (fx - x0)) * (j ? fy - y0 : 1.0f - (fy - y0));
                        if (share <= 0.0f) continue;
                        const int t = std::clamp(y0 + j, 0, kFieldHeight - 1) * kFieldWidth +
                                      std::clamp(x0 + i, 0, kFieldWidth - 1);
                        sumX += w * share * d.x[t];
                        sumY += w * share * d.y[t];
                    }
            }
            TileReach& tile = tiles[(py / kTile) * kColumns + px / kTile];
            tile.shows = tile.shows || !(std::hypot(sumX, sumY) / weights <= kShows * 0.95f);
        }
    const float slack = 4.0f + InertiaTiles::kBlockTexels;
    const auto texels = [&](float lo, float hi, float reach, int size, int& first, int& last) {
        first = std::max(0, static_cast<int>(std::floor(std::clamp(lo - reach, 0.0f, 1.0f) * size - 0.5f - slack)));
        last = std::min(size - 1, static_cast<int>(std::ceil(std::clamp(hi + reach, 0.0f, 1.0f) * size - 0.5f + slack)));
    };
    for (int ty = 0; ty < kRows; ++ty)
        for (int tx = 0; tx < kColumns; ++tx) {
            int x0, x1, y0, y1;
            texels((tx * kTile + 0.5f) / kWidth, (std::min(kWidth, (tx + 1) * kTile) - 0.5f) / kWidth,
                   reads.reach * aspectYX, kFieldWidth, x0, x1);
            texels((ty * kTile + 0.5f) / kHeight, (std::min(kHeight, (ty + 1) * kTile) - 0.5f) / kHeight, reads.reach,
                   kFieldHeight, y0, y1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) tiles[ty * kColumns + tx].near |= d.large(x, y);
        }
    return tiles;
}

// The field as the real targets hold it: the displacement in ba beside a body velocity in rg, or
// in rg beside the opaque alpha of the pre-filtered field.
void upload(const RenderTarget& field, const Displacement& d, bool prefiltered) {
    std::vector<float> texels(static_cast<size_t>(kFieldWidth) * kFieldHeight * 4);
    for (size_t i = 0; i < d.x.size(); ++i) {
        const float rgba[4] = {prefiltered ? d.x[i] : 0.5f, prefiltered ? d.y[i] : -0.5f, prefiltered ? 0.0f : d.x[i],
                               prefiltered ? 1.0f : d.y[i]};
        std::copy(rgba, rgba + 4, &texels[i * 4]);
    }
    glBindTexture(GL_TEXTURE_2D, field.texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFieldWidth, kFieldHeight, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

class InertiaTilesTest : public FieldPassTest {};

TEST_F(InertiaTilesTest, MarksEveryTileWhereTheDisplacementShowsAndNoneBeyondItsReach) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string what;
        Displacement field;
        bool shows;  // some texel is large enough to show
        bool everywhere = false;  // every tile shows it
    };
    std::vector<Case> cases;
    const auto texel = [&](const std::string& what, int x, int y, float dx, float dy, bool shows) {
        Case c{what + " at texel " + std::to_string(x) + ", " + std::to_string(y), {}, shows};
        c.field.x[y * kFieldWidth + x] = dx;
        c.field.y[y * kFieldWidth + x] = dy;
        cases.push_back(c);
    };
    texel("the bottom-left corner, read by every tap clamped there", 0, 0, 0.0f, 0.003f, true);
    texel("the top-right corner", kFieldWidth - 1, kFieldHeight - 1, -0.08f, 0.08f, true);
    texel("a displacement that is not a number", 100, 200, nan, 0.0f, true);
    texel("a displacement too small to show", 240, 144, 0.0009f, -0.0009f, false);
    // Across a whole tile in each direction, so that every position against the tiles' edges
    // is met.
    for (int step = 0; step < 80; ++step) {
        texel("a displacement stepping right", 200 + step, 150, 0.05f, -0.02f, true);
        texel("a displacement stepping up", 250, 100 + step, 0.0f, 0.01f, true);
    }
    // The whole body swung: the marks' threshold from both sides.
    for (const float length : {0.0016f, 0.0013f}) {
        Case c{"a uniform displacement of length " + std::to_string(length), {}, length > kShows, length > kShows};
        std::fill(c.field.x.begin(), c.field.x.end(), length * 0.6f);
        std::fill(c.field.y.begin(), c.field.y.end(), length * -0.8f);
        cases.push_back(c);
    }
    // A smooth swell as the spring leaves it, whose fringe the low-pass thins below showing.
    for (int step = 0; step < 12; ++step) {
        const int cx = 60 + 31 * step, cy = 40 + 19 * step;
        Case c{"a swell around texel " + std::to_string(cx) + ", " + std::to_string(cy), {}, true};
        for (int y = 0; y < kFieldHeight; ++y)
            for (int x = 0; x < kFieldWidth; ++x) {
                const float falloff = std::exp(-static_cast<float>((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 200.0f);
                c.field.x[y * kFieldWidth + x] = 0.006f * falloff;
                c.field.y[y * kFieldWidth + x] = -0.003f * falloff;
            }
        cases.push_back(c);
    }

    InertiaTiles tiles;
    ASSERT_TRUE(tiles.buildProgram());
    RenderTarget field;
    ASSERT_TRUE(field.create(kFieldWidth, kFieldHeight, TargetFormat::RGBA16F));
    const float aspectYX = static_cast<float>(kHeight) / static_cast<float>(kWidth);
    for (const Reads& reads : {kDisc, kPrefiltered})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << reads.what << ": " << c.what);
            upload(field, c.field, reads.prefiltered);
            const Viewport area{0, 0, kWidth, kHeight};
            ASSERT_TRUE(reads.prefiltered ? tiles.markForPrefiltered(field, area, quad)
                                          : tiles.markForDisc(field, area, aspectYX, quad));
            EXPECT_EQ(gputest::glInteger(GL_CURRENT_PROGRAM), 0);

            const Image marks = readBack(tiles.tileMarks());
            ASSERT_EQ(marks.width, kColumns);
            ASSERT_EQ(marks.height, kRows);
            const std::vector<TileReach> reach = reachOf(reads, c.field);
            int moving = 0;
            for (int ty = 0; ty < kRows; ++ty)
                for (int tx = 0; tx < kColumns; ++tx) {
                    const bool marked = marks.at(tx, ty)[0] > 0.5f;
                    const TileReach& r = reach[ty * kColumns + tx];
                    moving += marked;
                    if (!c.shows) {
                        EXPECT_FALSE(marked) << "tile " << tx << ", " << ty;
                    } else if (r.shows) {
                        EXPECT_TRUE(marked) << "tile " << tx << ", " << ty << " shows the displacement";
                    } else if (!r.near) {
                        EXPECT_FALSE(marked) << "tile " << tx << ", " << ty << " is beyond the taps' reach";
                    }
                }
            if (c.shows && !c.everywhere) {
                EXPECT_LT(moving, kColumns * kRows) << "every tile marked: the marks save nothing";
            }
        }
    field.release();
}

}  // namespace
}  // namespace fx::gltest
