// The debris simulation on the GL context against the CPU model of one step, with synthetic
// mask and physics fields; the birth rules; the capture of a born piece's chip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "debris_rig.h"

namespace fx::debristest {
namespace {

using gputest::GpuTest;
using reference::debris::Field;
using reference::debris::StepInputs;

// The step test uses this as the width and half of it as the height, so its aspect is 2.
constexpr int kSize = 64;
// The seed of the first active frame, rounded as the clock rounds it.
constexpr float kFirstSeed = 1.0f * 0.61803f + 1.0f;
constexpr std::array<float, 4> kOpaqueGrey = {0.5f, 0.5f, 0.5f, 1.0f};

// Maps a material label to its row by its position in the list. An unknown label records a failure
// and returns row 0, so the test still runs.
int rowOf(const char* label) {
    const char* labels[] = {"Fragment", "Solid",  "Leaf Paper", "Water",     "Viscous",
                            "Gas Fire", "Light", "Sparks",     "Sand Dust", "Digital"};
    for (int row = 0; row < kMaterialCount; ++row)
        if (std::string(labels[row]) == label) return row;
    ADD_FAILURE() << "no material " << label;
    return 0;
}

// Compares all sixteen fields with a tolerance of 1e-4 plus 1e-4 of the expected magnitude, so an
// expected 2.0 allows 3e-4. Each failing field is reported by name.
void expectPieceNear(const Piece& actual, const Piece& expected, const std::string& what) {
    const float a[] = {actual.x, actual.y, actual.vx, actual.vy, actual.life, actual.grav, actual.ang, actual.spin,
                       actual.size, actual.seed, actual.spawned, actual.lifeS, actual.z, actual.vz, actual.tilt,
                       actual.tspd};
    const float e[] = {expected.x, expected.y, expected.vx, expected.vy, expected.life, expected.grav, expected.ang,
                       expected.spin, expected.size, expected.seed, expected.spawned, expected.lifeS, expected.z,
                       expected.vz, expected.tilt, expected.tspd};
    const char* names[] = {"x", "y", "vx", "vy", "life", "grav", "ang", "spin",
                           "size", "seed", "spawned", "lifeS", "z", "vz", "tilt", "tspd"};
    for (int c = 0; c < 16; ++c)
        EXPECT_NEAR(a[c], e[c], 1e-4f + 1e-4f * std::abs(e[c])) << what << ": " << names[c];
}

// The body: coverage everywhere, its wide blur rising to the right, so the outward normal
// points to -x; the body moves with (bodyVx, bodyVy).
Field bodyToTheRight(float bodyVx, float bodyVy) {
    Field field;
    field.coverage = [](float, float) { return 1.0f; };
    field.smallBlur = [](float, float) { return 0.8f; };
    // 0.2 + 0.6u rises from 0.2 at the left edge to 0.8 at the right.
    field.wideBlur = [](float u, float) { return 0.2f + 0.6f * u; };
    field.bodyVx = bodyVx;
    field.bodyVy = bodyVy;
    return field;
}

// A piece mid-life at life 0.7, with fixed non-zero values for every field not passed in and
// spawned left at its default.
Piece living(float x, float y, float vx, float vy, float grav, float z = 0.5f) {
    Piece p;
    p.x = x, p.y = y, p.vx = vx, p.vy = vy;
    p.life = 0.7f, p.grav = grav, p.ang = 0.4f, p.spin = 1.5f;
    p.size = 0.02f, p.seed = 12.0f, p.lifeS = 1.2f;
    p.z = z, p.vz = 0.3f, p.tilt = 0.5f, p.tspd = 2.0f;
    return p;
}

// One step case: collide and ground default to 1, and the field defaults to a Field like the one
// the rig sets at construction.
struct StepCase {
    const char* what;
    const char* material;
    Piece piece;
    float collide = 1.0f;
    float ground = 1.0f;
    Field field = {};
};

class DebrisSimulation : public GpuTest {};

TEST_F(DebrisSimulation, LivingPiecesFollowTheModel) {
    Piece lowLifeS = living(0.5f, 0.5f, 0.1f, 0.0f, 4.9f);
    lowLifeS.lifeS = 0.05f;  // counts as 1
    const StepCase cases[] = {
        {"drag and gravity", "Solid", living(0.5f, 0.6f, 0.2f, 0.3f, 4.9f)},
        {"heavy piece", "Leaf Paper", [] { Piece p = living(0.3f, 0.7f, -0.4f, 0.5f, 4.9f); p.size = 0.07f; return p; }()},
        {"floor bounce", "Solid", living(0.5f, 0.035f, 0.3f, -1.0f, 4.9f)},
        {"floor settles", "Solid", living(0.5f, 0.041f, 0.3f, -0.05f, 4.9f)},
        {"no floor below Ground 0.5", "Solid", living(0.5f, 0.035f, 0.3f, -1.0f, 4.9f), 1.0f, 0.5f},
        {"Collide 0 passes the floor", "Solid", living(0.5f, 0.035f, 0.3f, -1.0f, 4.9f), 0.0f},
        {"rising gas never lands", "Gas Fire", living(0.5f, 0.035f, 0.0f, -0.5f, -0.9f)},
        {"left side", "Solid", living(0.005f, 0.5f, -1.0f, 0.0f, 4.9f)},
        {"right side", "Sparks", living(0.995f, 0.5f, 1.0f, 0.0f, 2.2f)},
        {"dies above the box", "Fragment", living(0.5f, 1.349f, 0.0f, 1.0f, 0.05f)},
        {"lives at 1.3", "Fragment", living(0.5f, 1.3f, 0.0f, 0.0f, 0.05f)},
        {"dies left of the box", "Light", living(-0.19f, 0.5f, -1.0f, 0.0f, 0.05f)},
        {"lifeS at most 0.1 counts as 1", "Solid", lowLifeS},
        {"bounces off the body", "Solid", living(0.5f, 0.5f, 0.5f, 0.1f, 4.9f, 0.1f), 1.0f, 1.0f,
         bodyToTheRight(0.05f, 0.0f)},
        {"pushed out while moving away", "Solid", living(0.5f, 0.5f, -0.5f, 0.1f, 4.9f, 0.1f), 1.0f, 1.0f,
         bodyToTheRight(0.0f, 0.0f)},
        {"Light never touches the body", "Light", living(0.5f, 0.5f, 0.5f, 0.1f, 0.05f, 0.1f), 1.0f, 1.0f,
         bodyToTheRight(0.0f, 0.0f)},
        {"turbulence", "Gas Fire", living(0.5f, 0.5f, 0.1f, 0.1f, -0.9f)},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A 64 x 32 working size, hence in.aspect 2 below.
        DebrisRig rig(kSize, kSize / 2);
        ASSERT_TRUE(rig.prepare(kOpaqueGrey));
        rig.setField(c.field);
        const int index = 37;
        rig.setPiece(index, c.piece);
        DebrisFrame frame;
        frame.amount = 0.0f;  // the dead pieces stay dead
        frame.collide = c.collide;
        frame.ground = c.ground;
        const int materialRow = rowOf(c.material);
        rig.run(frame, materialRow);

        // The model's inputs mirror the frame: the same collide and ground, and the seed of the
        // first active frame, 1.61803, since every case runs one frame on a new rig.
        StepInputs in;
        in.aspect = 2.0f;
        in.collide = c.collide;
        in.ground = c.ground;
        in.seed = kFirstSeed;
        // The CPU model steps the same starting piece once, and the GPU state read back from the
        // rig must match it field by field.
        const Piece expected =
            reference::debris::stepLiving(c.piece, index, kMaterials[materialRow], c.field, in);
        expectPieceNear(rig.piece(index), expected, c.what);
    }
}

// Both runs cover 0.5 s, as 30 x 1/60 and 15 x 1/30. A Solid piece starting at y 0.9 with amount 0
// is then compared on x, y and vy to within 1e-4.
TEST_F(DebrisSimulation, DragAndGravityDoNotDependOnTheFrameRate) {
    // Thirty steps of 1/60 s and fifteen of 1/30 s end in the same place.
    Piece end[2];
    const float intervals[] = {1.0f / 60.0f, 1.0f / 30.0f};
    for (int run = 0; run < 2; ++run) {
        DebrisRig rig(kSize, kSize);
        ASSERT_TRUE(rig.prepare(kOpaqueGrey));
        rig.setPiece(0, living(0.2f, 0.9f, 0.6f, 0.4f, 4.9f));
        DebrisFrame frame;
        frame.amount = 0.0f;
        const int materialRow = rowOf("Solid");
        frame.frameInterval = intervals[run];
        for (int step = 0; step < (run == 0 ? 30 : 15); ++step) rig.run(frame, materialRow);
        end[run] = rig.piece(0);
    }
    EXPECT_NEAR(end[0].x, end[1].x, 1e-4f);
    EXPECT_NEAR(end[0].y, end[1].y, 1e-4f);
    EXPECT_NEAR(end[0].vy, end[1].vy, 1e-4f);
}

// Fields with an outline everywhere: edge 1 where the wide blur is 0.5.
Field outline(float bodyVx, float bodyVy, bool downwardEdge) {
    Field field;
    field.coverage = [](float, float) { return 1.0f; };
    field.smallBlur = [](float, float) { return 0.5f; };
    // 0.45 + 0.1v spans 0.45 to 0.55 over the field, so the value 0.5 falls at v = 0.5; the other
    // form does the same along u.
    if (downwardEdge)  // the blur grows upwards: the outward normal points down
        field.wideBlur = [](float, float v) { return 0.45f + 0.1f * v; };
    else
        field.wideBlur = [](float u, float) { return 0.45f + 0.1f * u; };
    field.bodyVx = bodyVx;
    field.bodyVy = bodyVy;
    return field;
}

struct Births {
    int born = 0;
    int drips = 0;
};

// Runs a new 64 x 64 rig at amount 1 for the given frames and counts, on every frame, the pieces
// whose spawned flag is set. A drip is recognised by its exact birth velocity (0, -0.05) with zero
// vz, and every counted piece must start at life 1.
Births birthsOver(const char* material, const Field& field, int frames) {
    DebrisRig rig(kSize, kSize);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(rig.prepare(kOpaqueGrey));
    rig.setField(field);
    DebrisFrame frame;
    frame.amount = 1.0f;
    const int materialRow = rowOf(material);
    Births births;
    for (int f = 0; f < frames; ++f) {
        rig.run(frame, materialRow);
        for (const Piece& p : rig.allPieces()) {
            if (p.spawned < 0.5f) continue;
            ++births.born;
            EXPECT_EQ(p.life, 1.0f);
            if (p.vx == 0.0f && p.vy == -0.05f && p.vz == 0.0f) ++births.drips;
        }
    }
    return births;
}

TEST_F(DebrisSimulation, BirthRules) {
    // A still body sheds nothing, whatever its edges, except drips of the drip materials.
    EXPECT_EQ(birthsOver("Leaf Paper", outline(0.0f, 0.0f, true), 6).born, 0);
    EXPECT_EQ(birthsOver("Sparks", outline(0.0f, 0.0f, false), 6).born, 0);
    for (const char* material : {"Water", "Viscous"}) {
        SCOPED_TRACE(material);
        const Births drips = birthsOver(material, outline(0.0f, 0.0f, true), 6);
        EXPECT_GT(drips.born, 0);
        EXPECT_EQ(drips.drips, drips.born);
        EXPECT_EQ(birthsOver(material, outline(0.0f, 0.0f, false), 6).born, 0) << "drips only from downward edges";
    }
    // A fast body sheds, and nothing drips.
    const Births shed = birthsOver("Leaf Paper", outline(0.4f, 0.0f, false), 2);
    // Two frames at body speed 0.4 must already give more than ten births.
    EXPECT_GT(shed.born, 10);
    EXPECT_EQ(shed.drips, 0);
    // Without an outline there is nothing to break off.
    Field inside = outline(0.4f, 0.0f, false);
    // A wide blur of 1 everywhere removes the outline while the body keeps moving.
    inside.wideBlur = [](float, float) { return 1.0f; };
    EXPECT_EQ(birthsOver("Leaf Paper", inside, 3).born, 0);
}

// Two rigs with identical fields, amount and material, run for five frames each, must end in the
// same piece state to within expectPieceNear's tolerance.
TEST_F(DebrisSimulation, SameSeedAndInputsGiveTheSameState) {
    std::vector<Piece> states[2];
    for (auto& state : states) {
        DebrisRig rig(kSize, kSize);
        ASSERT_TRUE(rig.prepare(kOpaqueGrey));
        rig.setField(outline(0.4f, 0.2f, false));
        DebrisFrame frame;
        frame.amount = 0.8f;
        const int materialRow = rowOf("Sand Dust");
        for (int f = 0; f < 5; ++f) rig.run(frame, materialRow);
        state = rig.allPieces();
    }
    for (int i = 0; i < kPieceCount; ++i) expectPieceNear(states[1][i], states[0][i], "piece " + std::to_string(i));
}

// Amount 0.3 on one Solid frame lets some pieces be born and others not. Each born piece's atlas
// tile must hold the scene colour throughout, and every other tile must be transparent.
TEST_F(DebrisSimulation, CaptureFillsExactlyTheBornPiecesTiles) {
    DebrisRig rig(kSize, kSize);
    const std::array<float, 4> scene = {0.2f, 0.6f, 0.4f, 1.0f};
    ASSERT_TRUE(rig.prepare(scene));
    rig.setField(outline(0.4f, 0.0f, false));
    DebrisFrame frame;
    frame.amount = 0.3f;
    const int materialRow = rowOf("Solid");
    rig.run(frame, materialRow);
    const std::vector<Piece> pieces = rig.allPieces();

    std::vector<std::array<uint8_t, 4>> atlas(kAtlasWidth * kAtlasHeight);
    {
        ffglex::ScopedFBOBinding binding(rig.debris.pieces().currentAtlas().framebuffer(),
                                         ffglex::ScopedFBOBinding::RB_REVERT);
        // Read back as RGBA8, so the scene colour {0.2, 0.6, 0.4, 1} arrives as the bytes 51, 153,
        // 102, 255 checked below.
        glReadPixels(0, 0, kAtlasWidth, kAtlasHeight, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
    }
    int born = 0;
    for (int i = 0; i < kPieceCount; ++i) {
        const bool isBorn = pieces[i].spawned > 0.5f;
        born += isBorn;
        // Tile i is 32 x 32 at column i % 12 and row i / 12, so piece 37 starts at (32, 96).
        const int x0 = (i % 12) * 32, y0 = (i / 12) * 32;
        int filled = 0;
        for (int y = y0; y < y0 + 32; ++y)
            for (int x = x0; x < x0 + 32; ++x) {
                const auto& t = atlas[y * kAtlasWidth + x];
                filled += t[0] == 51 && t[1] == 153 && t[2] == 102 && t[3] == 255;
                if (!isBorn) {
                    EXPECT_EQ(t[3], 0) << "tile of piece " << i << " that was not born";
                }
            }
        if (isBorn) {
            EXPECT_EQ(filled, 32 * 32) << "tile of born piece " << i;
        }
    }
    // Both bounds are needed: with no births, or with every piece born, one half of the tile check
    // would test nothing.
    EXPECT_GT(born, 0);
    EXPECT_LT(born, kPieceCount);
}

}  // namespace
}  // namespace fx::debristest
