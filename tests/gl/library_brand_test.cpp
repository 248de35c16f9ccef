// The brand overlay kit: silent with its uniforms at zero, as this system leaves them, and
// drawing text lines and a screen logo where a producer that fills them would expect.
#include "shader_eval.h"

namespace fx::gltest {
namespace {

TEST_F(LibraryTest, BrandKitWithNothingLoadedDrawsNothing) {
    const Vec4 nothing{};
    const Vec4 colour{0.2f, 0.4f, 0.6f, 0.8f};
    expectTable({
        {"brandW( 0 )", nothing, 0.0f},
        {"brandInk( 0, vec2( 0.5 ) )", nothing, 0.0f},
        {"brandText( 0, vec2( 0.5 ), vec2( 0.4 ), 0.1 )", nothing, 0.0f},
        {"brandL( 0, vec2( 0.5 ), vec2( 0.4 ), 0.1 )", nothing, 0.0f},
        {"brandR( 0, vec2( 0.5 ), vec2( 0.6 ), 0.1 )", nothing, 0.0f},
        {"brandC( 0, vec2( 0.5 ), vec2( 0.5 ), 0.1 )", nothing, 0.0f},
        {"brandLB( 0, vec2( 0.5 ), vec2( 0.4 ), 0.1, 1.0 )", nothing, 0.0f},
        {"brandRB( 0, vec2( 0.5 ), vec2( 0.6 ), 0.1, 1.0 )", nothing, 0.0f},
        {"brandHasLogo()", nothing, 0.0f},
        {"brandWithText()", nothing, 0.0f},
        {"brandLogoGap( 0.1 )", nothing, 0.0f},
        {"brandLogoPM( vec2( 0.5 ) )", nothing, 0.0f},
        {"brandLogoBeside( vec2( 0.45 ), vec2( 0.5 ), 0.1 )", nothing, 0.0f},
        {"brandLogoAfter( vec2( 0.75 ), vec2( 0.5 ), 0.1, 0.2 )", nothing, 0.0f},
        {"brandScreen( vec4( 0.2, 0.4, 0.6, 0.8 ), vec2( 0.5 ) )", colour, 0.0f},
        {"brandScreen( vec4( 0.2, 0.4, 0.6, 0.8 ), vec2( 0.05, 0.95 ) )", colour, 0.0f},
    });
}

// Three lines of four line heights each; line k is the texture's band k, whose coverage is
// (k + 1) / 4. brandRow[3] is filled too, so only brandLines can keep line 3 blank.
void loadThreeLines(ShaderEval& eval) {
    std::vector<Vec4> bands;
    for (int k = 0; k < 4; ++k)
        for (int x = 0; x < 2; ++x) bands.push_back({(k + 1) / 4.0f, 0, 0, 1});
    ASSERT_TRUE(eval.setTexture("brandTex", 2, 4, bands, Filter::Nearest));
    for (int k = 0; k < 4; ++k) {
        const std::string row = "brandRow[" + std::to_string(k) + "]";
        eval.set(row.c_str(), 1.0f, (k + 1) / 4.0f, k / 4.0f, 4.0f);
    }
    eval.setInt("brandLines", 3);
}

TEST_F(LibraryTest, BrandTextReadsOnlyTheLoadedLinesInsideTheirBoxes) {
    const Vec4 nothing{};
    expectTable(
        {
            {"brandW( 1 )", {4, 0, 0, 0}, 0.0f},
            {"brandW( 3 )", nothing, 0.0f},
            {"brandW( -1 )", nothing, 0.0f},
            {"brandInk( 0, vec2( 2.0, 0.5 ) )", {0.25f, 0, 0, 0}, 0.0f},
            {"brandInk( 2, vec2( 2.0, 0.5 ) )", {0.75f, 0, 0, 0}, 0.0f},
            {"brandInk( 3, vec2( 2.0, 0.5 ) )", nothing, 0.0f},
            {"brandInk( -1, vec2( 2.0, 0.5 ) )", nothing, 0.0f},
            {"brandInk( 1, vec2( 4.1, 0.5 ) )", nothing, 0.0f},
            {"brandInk( 1, vec2( 2.0, 1.1 ) )", nothing, 0.0f},
            // Line 1 with height 0.1: left-aligned it starts at org, right-aligned it ends
            // there, centred it straddles it.
            {"brandL( 1, vec2( 0.45, 0.05 ), vec2( 0.4, 0.0 ), 0.1 )", {0.5f, 0, 0, 0}, 0.0f},
            {"brandL( 1, vec2( 0.35, 0.05 ), vec2( 0.4, 0.0 ), 0.1 )", nothing, 0.0f},
            {"brandR( 1, vec2( 0.35, 0.05 ), vec2( 0.4, 0.0 ), 0.1 )", {0.5f, 0, 0, 0}, 0.0f},
            {"brandR( 1, vec2( 0.45, 0.05 ), vec2( 0.4, 0.0 ), 0.1 )", nothing, 0.0f},
            {"brandC( 1, vec2( 0.25, 0.05 ), vec2( 0.4, 0.0 ), 0.1 )", {0.5f, 0, 0, 0}, 0.0f},
            {"brandC( 1, vec2( 0.55, 0.05 ), vec2( 0.4, 0.0 ), 0.1 )", {0.5f, 0, 0, 0}, 0.0f},
            {"brandC( 1, vec2( 0.65, 0.05 ), vec2( 0.4, 0.0 ), 0.1 )", nothing, 0.0f},
        },
        {}, loadThreeLines);
}

TEST_F(LibraryTest, BrandLineCountBeyondTheRowArrayReadsNothingPastIt) {
    expectTable({{"brandW( 20 )", {}, 0.0f}, {"brandInk( 16, vec2( 0.5 ) )", {}, 0.0f}}, {}, [](ShaderEval& eval) {
        loadThreeLines(eval);
        eval.setInt("brandLines", 40);
    });
}

// A screen logo on a 16:9 picture: its top half red, its bottom half blue, both opaque.
constexpr float kAspect = 16.0f / 9.0f;
const Vec4 kTop{0.9f, 0.1f, 0.1f, 1.0f};
const Vec4 kBottom{0.1f, 0.1f, 0.9f, 1.0f};
const Vec4 kEffect{0.2f, 0.4f, 0.6f, 0.8f};

class BrandLogoTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        eval = compile({"brandScreen( in1, in0.xy )", "brandLogoPM( in0.xy )"});
        ASSERT_NE(eval, nullptr);
        eval->set("resolution", 160.0f, 90.0f);
        // Stored top row first.
        ASSERT_TRUE(eval->setTexture("brandLogo", 1, 2, {kTop, kBottom}, Filter::Nearest));
    }

    void load(float aspect, int placement, float size, float offsetX = 0.0f, float offsetY = 0.0f) {
        eval->set("brandLogoInfo", 1.0f, aspect, static_cast<float>(placement), 1.0f);
        eval->set("brandLogoPos", offsetX, offsetY, size, 0.0f);
    }

    // The finished effect at aspect-space points, with the screen logo over it.
    std::vector<Vec4> screenAt(const std::vector<std::pair<float, float>>& points) {
        std::vector<CaseInputs> cases;
        for (const auto& P : points) cases.push_back({{P.first / kAspect, P.second, 0, 0}, kEffect});
        const auto results = eval->run(cases);
        EXPECT_EQ(results.size(), 2u);
        return results.empty() ? std::vector<Vec4>{} : results[0];
    }

    // The logo is inside the box (x, y, w, h) and nowhere just outside it.
    void expectBox(float x, float y, float w, float h, const std::string& what) {
        const float d = 0.005f;
        const auto shown = screenAt({{x + w * 0.5f, y + h * 0.75f},
                                     {x + w * 0.5f, y + h * 0.25f},
                                     {x + d, y + d},
                                     {x + w - d, y + h - d},
                                     {x - d, y + h * 0.5f},
                                     {x + w + d, y + h * 0.5f},
                                     {x + w * 0.5f, y - d},
                                     {x + w * 0.5f, y + h + d}});
        ASSERT_EQ(shown.size(), 8u);
        expectNear(shown[0], kTop, 1e-6f, what + ": upper half");
        expectNear(shown[1], kBottom, 1e-6f, what + ": lower half");
        expectNear(shown[2], kBottom, 1e-6f, what + ": inside the bottom-left corner");
        expectNear(shown[3], kTop, 1e-6f, what + ": inside the top-right corner");
        for (int i = 4; i < 8; ++i) expectNear(shown[i], kEffect, 0.0f, what + ": outside, point " + std::to_string(i));
    }

    ShaderEval* eval = nullptr;
};

TEST_F(BrandLogoTest, ScreenLogoSitsInItsCornerOrTheCentre) {
    // Size 1 and aspect 2: a box 0.16 high and 0.32 wide, 0.045 from the edges.
    const float h = 0.16f, w = 0.32f, m = 0.045f;
    struct Placement {
        int value;
        float x, y;
    };
    const Placement placements[] = {
        {2, m, 1 - m - h},       {3, kAspect - m - w, 1 - m - h},     {4, m, m},
        {5, kAspect - m - w, m}, {6, (kAspect - w) / 2, (1 - h) / 2}, {9, (kAspect - w) / 2, (1 - h) / 2}};
    for (const Placement& placement : placements) {
        load(2.0f, placement.value, 1.0f);
        expectBox(placement.x, placement.y, w, h, "placement " + std::to_string(placement.value));
    }
    // The offset is in fractions of the screen.
    load(2.0f, 6, 1.0f, 0.1f, -0.05f);
    expectBox((kAspect - w) / 2 + 0.1f * kAspect, (1 - h) / 2 - 0.05f, w, h, "centre, offset");
}

TEST_F(BrandLogoTest, ScreenLogoWiderThanTheScreenShrinksWithItsAspectKept) {
    // Size 2 and aspect 6 would be 1.92 wide; it becomes 0.92 of the width and keeps aspect 6.
    const float w = 0.92f * kAspect;
    const float h = w / 6.0f;
    EXPECT_NEAR(w, 1.636f, 1e-3f);
    EXPECT_NEAR(h, 0.273f, 1e-3f);
    load(6.0f, 4, 2.0f);
    expectBox(0.045f, 0.045f, w, h, "shrunk logo");
}

TEST_F(BrandLogoTest, LogoBoxHoldsBothEdgesAndNothingOutside) {
    load(2.0f, 2, 1.0f);
    const auto results = eval->run(
        {{{0.0f, 0.0f, 0, 0}, {}}, {{1.0f, 1.0f, 0, 0}, {}}, {{-0.01f, 0.5f, 0, 0}, {}}, {{0.5f, 1.01f, 0, 0}, {}}});
    ASSERT_EQ(results.size(), 2u);
    expectNear(results[1][0], kBottom, 0.0f, "q = (0, 0)");
    expectNear(results[1][1], kTop, 0.0f, "q = (1, 1)");
    expectNear(results[1][2], {}, 0.0f, "left of the box");
    expectNear(results[1][3], {}, 0.0f, "above the box");
}

}  // namespace
}  // namespace fx::gltest
