// The debris drawing: the pieces drawn where they are against the per-pixel loop over all 96
// pieces (the rig's reference), and what any drawing must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "debris_rig.h"

namespace fx::debristest {
namespace {

using gputest::GpuTest;
using reference::debris::Field;

// A figure: an opaque disc of changing colour on a transparent ground, premultiplied.
std::vector<uint8_t> figure(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            const float d = std::hypot((u - 0.5f) * width / height, v - 0.45f);
            const float a = d < 0.3f ? 1.0f : 0.0f;
            rgba.push_back(static_cast<uint8_t>(std::lround(255 * a * u)));
            rgba.push_back(static_cast<uint8_t>(std::lround(255 * a * v)));
            rgba.push_back(static_cast<uint8_t>(std::lround(255 * a * 0.5f)));
            rgba.push_back(static_cast<uint8_t>(std::lround(255 * a)));
        }
    return rgba;
}

// A body moving right and up with an outline everywhere, so pieces are born all over.
Field movingOutline() {
    Field field;
    field.coverage = [](float, float) { return 1.0f; };
    field.smallBlur = [](float, float) { return 0.5f; };
    field.wideBlur = [](float u, float v) { return 0.45f + 0.06f * u + 0.04f * v; };
    field.bodyVx = 0.35f;
    field.bodyVy = 0.25f;
    return field;
}

// A few pieces placed where the rectangles they are drawn in have to be careful: large ones in
// every phase of their life, fast ones stretched by their speed, on the floor and just above
// it, in front of the picture, and one that is dead but sits where it would show.
void placeCarefulPieces(DebrisRig& rig) {
    const float lives[] = {0.95f, 0.45f, 0.2f, 0.06f};
    for (int k = 0; k < 10; ++k) {
        Piece p;
        p.x = 0.1f + 0.09f * k, p.y = 0.3f + 0.05f * (k % 4);
        p.vx = (k % 3) * 0.9f, p.vy = (k % 2) * 0.7f - 0.2f;
        p.life = lives[k % 4], p.grav = 0.5f, p.ang = 0.7f * k, p.spin = 1.0f, p.size = 0.06f + 0.01f * (k % 3);
        p.seed = 9.7f * k, p.lifeS = 1.0f, p.z = (k % 3) * 0.7f - 0.5f, p.tilt = 0.5f * k, p.tspd = 1.0f;
        rig.setPiece(70 + k, p);
    }
    const float heights[] = {0.035f, 0.06f, 0.12f, 0.22f};
    for (int k = 0; k < 4; ++k) {
        Piece p;
        p.x = 0.15f + 0.2f * k, p.y = heights[k], p.vx = 0.05f, p.vy = -0.02f;
        p.life = 0.9f, p.grav = 1.0f, p.size = 0.03f, p.seed = 11.0f * k, p.lifeS = 1.0f;
        rig.setPiece(90 + k, p);
    }
    Piece front;
    front.x = 0.5f, front.y = 0.5f, front.vx = 0.3f, front.life = 0.8f, front.size = 0.03f, front.seed = 3.3f;
    front.lifeS = 1.0f, front.z = -0.6f, front.tilt = 0.4f;
    rig.setPiece(94, front);
    Piece dead = front;
    dead.life = 0.0f, dead.z = 0.0f;
    rig.setPiece(95, dead);
}

void expectNear(const player::Image& drawn, const player::Image& reference, const std::string& what) {
    ASSERT_EQ(drawn.rgba.size(), reference.rgba.size());
    int worst = 0;
    size_t at = 0;
    for (size_t k = 0; k < drawn.rgba.size(); ++k) {
        const int d = std::abs(int(drawn.rgba[k]) - int(reference.rgba[k]));
        if (d > worst) worst = d, at = k;
    }
    EXPECT_LE(worst, 1) << what << ": pixel " << at / 4 % drawn.width << ", " << at / 4 / drawn.width;
}

void expectValidPremultiplied(const player::Image& image, const std::string& what) {
    for (size_t k = 0; k < image.rgba.size(); k += 4)
        for (int c = 0; c < 3; ++c)
            ASSERT_LE(image.rgba[k + c], image.rgba[k + 3]) << what << ": a colour channel above alpha";
}

std::vector<bool> living(const DebrisRig& rig) {
    std::vector<bool> alive;
    for (const Piece& p : rig.allPieces()) alive.push_back(p.life > 0);
    return alive;
}

struct Sizes {
    const char* what;
    int workingWidth, workingHeight, outputWidth, outputHeight;
};

class DebrisDrawing : public GpuTest {};

// Frame by frame over a moving run in which pieces are born and die, every material in front
// of the picture and behind it, with their glows and floor shadows.
TEST_F(DebrisDrawing, PiecesDrawnWhereTheyAreEqualTheReferenceLoop) {
    const Sizes sizes[] = {{"full", 120, 72, 120, 72}, {"render scale 50%", 60, 36, 120, 72}};
    for (const Sizes& size : sizes) {
        for (int row = 0; row < kMaterialCount; ++row) {
            const std::string what = std::string(size.what) + ", material row " + std::to_string(row);
            SCOPED_TRACE(what);
            DebrisRig rig(size.workingWidth, size.workingHeight, size.outputWidth, size.outputHeight);
            ASSERT_TRUE(rig.prepare({0, 0, 0, 0}));
            rig.setScene(figure(size.workingWidth, size.workingHeight));
            rig.setField(movingOutline());
            placeCarefulPieces(rig);
            DebrisFrame frame;
            frame.amount = 1.0f;
            frame.frameInterval = 1.0f / 15.0f;  // pieces age fast
            int born = 0, died = 0;
            std::vector<bool> before = living(rig);
            for (int f = 0; f < 12; ++f) {
                rig.run(frame, row);
                const player::Image out = rig.output();
                expectNear(out, rig.referenceOutput(frame, row), what + ", frame " + std::to_string(f));
                expectValidPremultiplied(out, what);
                const std::vector<bool> after = living(rig);
                for (int i = 0; i < kPieceCount; ++i) born += !before[i] && after[i], died += before[i] && !after[i];
                before = after;
            }
            EXPECT_GT(born, 30);
            EXPECT_GT(died, 0);
        }
    }
}

TEST_F(DebrisDrawing, OnAnOpaquePictureOnlyPiecesInFrontShow) {
    for (float z : {0.5f, 0.0f, -0.6f}) {
        for (float alpha : {1.0f, 0.0f}) {
            SCOPED_TRACE("z " + std::to_string(z) + ", picture alpha " + std::to_string(alpha));
            DebrisRig rig(64, 64);
            ASSERT_TRUE(rig.prepare({0.4f * alpha, 0.4f * alpha, 0.4f * alpha, alpha}));
            rig.fillAtlas({0.1f, 0.5f, 0.9f, 1.0f});
            for (int row : {1, 6}) {  // a lit solid and a glowing light
                Piece p;
                // Low enough for a floor shadow; one in front is drawn nearer the centre, else
                // the perspective takes it out of the picture.
                p.x = 0.5f, p.y = z < 0.0f ? 0.5f : 0.05f, p.life = 0.9f, p.size = 0.08f, p.seed = 5.0f;
                p.lifeS = 1.0f, p.z = z;
                rig.setPiece(10, p);
                DebrisFrame frame;
                    frame.collide = 0.0f;
                rig.run(frame, row);
                const player::Image out = rig.output();
                int changed = 0;
                for (size_t k = 0; k < out.rgba.size(); ++k)
                    changed += std::abs(out.rgba[k] - std::lround(255 * (k % 4 == 3 ? alpha : 0.4f * alpha))) > 1;
                if (z < -0.05f || alpha == 0.0f)
                    EXPECT_GT(changed, 20) << "row " << row << ": the piece is hidden";
                else
                    EXPECT_EQ(changed, 0) << "row " << row << ": a piece behind, its glow or its shadow shows";
            }
        }
    }
}

// Brightness of the output left and right of a column, on a transparent picture.
struct Halves {
    long left = 0, right = 0;
};

Halves halvesAround(const player::Image& image, float columnU) {
    Halves h;
    const int column = static_cast<int>(std::lround(columnU * image.width));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int a = image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
            (x < column ? h.left : h.right) += a;
        }
    return h;
}

TEST_F(DebrisDrawing, SparksTrailBehindTheirTravel) {
    for (float vx : {0.8f, -0.8f}) {
        SCOPED_TRACE(vx);
        DebrisRig rig(96, 96);
        ASSERT_TRUE(rig.prepare({0, 0, 0, 0}));
        Piece p;
        p.x = 0.5f, p.y = 0.6f, p.vx = vx, p.life = 0.9f, p.grav = 0.0f, p.size = 0.02f, p.lifeS = 1.0f;
        rig.setPiece(20, p);
        DebrisFrame frame;
        frame.collide = 0.0f;
        rig.run(frame, 7);
        const Halves h = halvesAround(rig.output(), rig.piece(20).x);
        ASSERT_GT(h.left + h.right, 0);
        if (vx > 0)
            EXPECT_GT(h.left, 2 * h.right) << "a spark flying right trails to the left";
        else
            EXPECT_GT(h.right, 2 * h.left) << "a spark flying left trails to the right";
    }
}

TEST_F(DebrisDrawing, DigitalBlocksBlinkOutWhole) {
    DebrisRig rig(64, 64);
    ASSERT_TRUE(rig.prepare({0, 0, 0, 0}));
    rig.fillAtlas({0.1f, 0.5f, 0.9f, 1.0f});
    Piece p;
    p.x = 0.5f, p.y = 0.5f, p.life = 1.0f, p.size = 0.1f, p.lifeS = 100.0f, p.seed = 2.0f;  // lives long
    rig.setPiece(33, p);
    DebrisFrame frame;
    frame.collide = 0.0f;
    std::vector<int> covered;
    for (int f = 0; f < 60; ++f) {
        rig.run(frame, 9);
        const player::Image out = rig.output();
        int count = 0;
        for (size_t k = 3; k < out.rgba.size(); k += 4) count += out.rgba[k] > 0;
        covered.push_back(count);
    }
    const int most = *std::max_element(covered.begin(), covered.end());
    EXPECT_GT(most, 50);
    EXPECT_NE(std::count(covered.begin(), covered.end(), 0), 0) << "the block never blinked out";
    for (int count : covered)
        EXPECT_TRUE(count == 0 || count > most * 8 / 10) << "a block showed in part: " << count << " of " << most;
}

}  // namespace
}  // namespace fx::debristest
