// The library's mask, volume, 3D and overlay helpers on small hand-made inputs and mask fields.
#include <functional>

#include "shader_eval.h"

namespace fx::gltest {
namespace {

namespace model = reference::library;
using model::Vec3;

// Transparent, opaque black, opaque white, half-covered mid grey; read unfiltered.
const std::vector<Vec4> kMaskInput = {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.25f, 0.25f, 0.25f, 0.5f}};

TEST_F(LibraryTest, MaskFollowsScopeAndMaskSource) {
    ShaderEval* eval = compile({"maskAt( in0.xy )"});
    ASSERT_NE(eval, nullptr);
    ASSERT_TRUE(eval->setTexture("inputTexture", 4, 1, kMaskInput, Filter::Nearest));
    eval->set("maxUV", 1.0f, 1.0f);
    const std::vector<CaseInputs> texelCentres = {
        {{0.125f, 0.5f, 0, 0}, {}}, {{0.375f, 0.5f, 0, 0}, {}}, {{0.625f, 0.5f, 0, 0}, {}}, {{0.875f, 0.5f, 0, 0}, {}}};

    struct Setting {
        const char* name;
        float scope, maskSource, lumaKey;
        float expected[4];  // transparent, black, white, grey
    };
    const Setting settings[] = {
        {"full frame", 0, 1, 0.12f, {1, 1, 1, 1}},
        {"luma key 0.12", 1, 1, 0.12f, {0, 0, 1, 1}},
        // The key reads the straight colour: the grey is 0.5, halfway up a key at 0.5.
        {"luma key 0.5", 1, 1, 0.5f, {0, 0, 1, 0.5f}},
        {"alpha", 1, 0, 0.12f, {0, 1, 1, 0.5f}},
    };
    for (const Setting& setting : settings) {
        eval->set("Scope", setting.scope);
        eval->set("Mask_Source", setting.maskSource);
        eval->set("Luma_Key", setting.lumaKey);
        const auto results = eval->run(texelCentres);
        ASSERT_EQ(results.size(), 1u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(results[0][i].x, setting.expected[i], 1e-6f) << setting.name << ", texel " << i;
    }
}

// An 8 x 8 mask field with `channels` evaluated at the texel centres; fieldTexel matches.
void setField(ShaderEval& eval, const std::function<Vec4(float u, float v)>& channels) {
    std::vector<Vec4> texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) texels.push_back(channels((x + 0.5f) / 8.0f, (y + 0.5f) / 8.0f));
    ASSERT_TRUE(eval.setTexture("maskField", 8, 8, texels, Filter::Linear));
    eval.set("fieldTexel", 1.0f / 8.0f, 1.0f / 8.0f);
}

// Expressions of the field tests; in0.xy is the uv, in0.z an amount, in1 a colour.
enum FieldRow { GradR, GradG, GradB, GradA, Vol, VolPM, Rim, Make3DFlat, Make3DShadow };
const std::vector<std::string> kFieldExpressions = {
    "fieldGrad( in0.xy, 0 )",
    "fieldGrad( in0.xy, 1 )",
    "fieldGrad( in0.xy, 2 )",
    "fieldGrad( in0.xy, 3 )",
    "vol3D( in1.rgb, in0.xy, in0.z )",
    "vol3DPM( in1, in0.xy, in0.z )",
    "rimTube3( in0.xy, in0.z, vec3( 0.2 ), vec3( 0.8 ), vec3( 1.0 ), 0.5, 0.0, 0.0 )",
    "make3DPM( in1, in0.xy, 0.0, 0.0, 0.0 )",
    "make3DPM( in1, in0.xy, 0.0, 0.0, in0.z )",
};

const Vec4 kCentre{0.5f, 0.5f, 0, 0};
const Vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

class FieldTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        eval = compile(kFieldExpressions);
        ASSERT_NE(eval, nullptr);
        eval->set("resolution", 64.0f, 36.0f);
        eval->set("maxUV", 1.0f, 1.0f);
    }

    // Row `row` for one case: the centre of the picture with amount `amount` and colour `colour`.
    Vec4 at(FieldRow row, float amount, Vec4 colour = kGrey) {
        const auto results = eval->run({{{kCentre.x, kCentre.y, amount, 0}, colour}});
        EXPECT_EQ(results.size(), kFieldExpressions.size());
        return results.size() == kFieldExpressions.size() ? results[row][0] : Vec4{};
    }

    ShaderEval* eval = nullptr;
};

TEST_F(FieldTest, GradientIsZeroOnAConstantFieldAndOneOnAUnitRamp) {
    setField(*eval, [](float, float) { return Vec4{0.3f, 0.6f, 0.9f, 0.5f}; });
    for (FieldRow row : {GradR, GradG, GradB, GradA})
        expectNear(at(row, 0), {}, 1e-6f, "constant field, channel " + std::to_string(row));

    // Per uv unit, towards growing values: x for r and b, y for g and a.
    setField(*eval, [](float u, float v) { return Vec4{u, v, u, v}; });
    expectNear(at(GradR, 0), {1, 0, 0, 0}, 1e-4f, "ramp, r");
    expectNear(at(GradG, 0), {0, 1, 0, 0}, 1e-4f, "ramp, g");
    expectNear(at(GradB, 0), {1, 0, 0, 0}, 1e-4f, "ramp, b");
    expectNear(at(GradA, 0), {0, 1, 0, 0}, 1e-4f, "ramp, a");
}

TEST_F(FieldTest, VolumeLeavesTheColourAloneWhereThereIsNoReliefOrNoSubject) {
    const Vec4 colour{0.7f, 0.3f, 0.2f, 1.0f};
    // A body that rises to the right inside the subject: lit, unless the amount is off.
    setField(*eval, [](float u, float) { return Vec4{1.0f, 0.9f + 0.1f * u, 0.9f + 0.1f * u, 0.5f}; });
    for (float amount : {0.0f, 0.001f})
        expectNear(at(Vol, amount, colour), {0.7f, 0.3f, 0.2f, 0}, 0.0f, "amount " + std::to_string(amount));
    EXPECT_GT(at(Vol, 1.0f, colour).x, 0.7f + 0.01f) << "the relief must show at full amount";

    // Full frame: r = g = b = 1 and constant luma is flat and fully inside.
    setField(*eval, [](float, float) { return Vec4{1.0f, 1.0f, 1.0f, 0.4f}; });
    for (float amount : {0.5f, 1.0f})
        expectNear(at(Vol, amount, colour), {0.7f, 0.3f, 0.2f, 0}, 1e-6f,
                   "flat field, amount " + std::to_string(amount));

    // Outside the subject (r + g / 2 at 0.02) a strong relief is ignored.
    setField(*eval, [](float u, float v) { return Vec4{0.02f, 0.0f, u, v}; });
    expectNear(at(Vol, 1.0f, colour), {0.7f, 0.3f, 0.2f, 0}, 1e-6f, "outside the subject");
}

TEST_F(FieldTest, VolumeIsLitFromTheUpperLeft) {
    // Surfaces that face the light get brighter, those that face away darker.
    setField(*eval, [](float u, float) { return Vec4{1.0f, 0.9f + 0.1f * u, 0.9f + 0.1f * u, 0.5f}; });
    EXPECT_GT(at(Vol, 1.0f).x, 0.55f) << "facing left";
    setField(*eval, [](float u, float) { return Vec4{1.0f, 1.0f - 0.1f * u, 1.0f - 0.1f * u, 0.5f}; });
    EXPECT_LT(at(Vol, 1.0f).x, 0.45f) << "facing right";
    setField(*eval, [](float, float v) { return Vec4{1.0f, 1.0f - 0.1f * v, 1.0f - 0.1f * v, 0.5f}; });
    EXPECT_GT(at(Vol, 1.0f).x, 0.55f) << "facing up";
    // The premultiplied form of a transparent colour stays transparent.
    expectNear(at(VolPM, 1.0f, Vec4{}), {}, 0.0f, "transparent colour");
}

TEST_F(FieldTest, EdgeTubeShowsOnlyNearItsLevel) {
    // With inset 0 the tube's centre is the wide blur at 0.5; width 1 makes it 0.19 wide each side.
    setField(*eval, [](float, float) { return Vec4{1.0f, 1.0f, 0.5f, 0.5f}; });
    EXPECT_NEAR(at(Rim, 1.0f).w, 1.0f, 1e-6f) << "on the level";
    expectNear(at(Rim, 0.0f), {}, 0.0f, "width 0");
    setField(*eval, [](float, float) { return Vec4{1.0f, 1.0f, 0.25f, 0.5f}; });
    expectNear(at(Rim, 1.0f), {}, 0.0f, "0.25 below the level");
}

TEST_F(FieldTest, Make3DWithNothingSwitchedOnReturnsTheEffectAndCapsItsShadow) {
    setField(*eval, [](float u, float v) { return Vec4{u, v, 0.5f + 0.4f * u, v}; });
    for (const Vec4& fx : {Vec4{0.4f, 0.2f, 0.1f, 0.5f}, Vec4{0.9f, 0.6f, 0.3f, 1.0f}, Vec4{1e-4f, 0, 0, 2e-4f}})
        expectNear(at(Make3DFlat, 0, fx), fx, 1e-6f,
                   "effect colour (" + std::to_string(fx.x) + ", ..., " + std::to_string(fx.w) + ")");

    // Deep inside the body both shadows are full: 0.55 + 0.35, held at 0.9 at any strength.
    setField(*eval, [](float, float) { return Vec4{1.0f, 1.0f, 1.0f, 0.5f}; });
    expectNear(at(Make3DShadow, 5.0f, Vec4{}), {0, 0, 0, 0.9f}, 1e-6f, "shadow 5");
}

TEST_F(LibraryTest, HudOverCompositesOverStraightColour) {
    const char helper[] =
        "vec4 hudResult( vec3 col, float alpha, vec4 hud ) { hudOver( col, alpha, hud ); return vec4( col, alpha ); "
        "}\n";
    const auto modelled = [](Vec3 col, float alpha, Vec4 hud) {
        model::hudOver(col, alpha, hud);
        return Vec4{col.x, col.y, col.z, alpha};
    };
    expectTable(
        {
            {"hudResult( vec3( 0.7, 0.3, 0.2 ), 0.6, vec4( 0.0 ) )", {0.7f, 0.3f, 0.2f, 0.6f}, 1e-6f},
            {"hudResult( vec3( 0.7, 0.3, 0.2 ), 0.6, vec4( 0.1, 0.5, 0.9, 1.0 ) )", {0.1f, 0.5f, 0.9f, 1.0f}, 1e-6f},
            // Over nothing the hud's own straight colour shows: no dark fringe at soft edges.
            {"hudResult( vec3( 0.7, 0.3, 0.2 ), 0.0, vec4( 0.05, 0.25, 0.45, 0.5 ) )", {0.1f, 0.5f, 0.9f, 0.5f}, 1e-6f},
            {"hudResult( vec3( 0.7, 0.3, 0.2 ), 0.6, vec4( 0.05, 0.25, 0.45, 0.5 ) )",
             modelled({0.7f, 0.3f, 0.2f}, 0.6f, {0.05f, 0.25f, 0.45f, 0.5f}), 1e-6f},
        },
        helper);
}

}  // namespace
}  // namespace fx::gltest
