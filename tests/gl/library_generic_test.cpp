// The generic section of the shader library and the guarded math, evaluated on the GL context
// against single-precision CPU models and the values the functions promise.
#include <algorithm>
#include <cmath>
#include <limits>

#include "shader_eval.h"

namespace fx::gltest {
namespace {

namespace model = reference::library;
using model::Vec2;
using model::Vec3;

// Distance on the circle that fract maps to: 0.9999 and 0.0001 lie 0.0002 apart.
float wrappedDifference(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 1.0f - d);
}

// hash11 has no multiply-add that a compiler could fuse; a different order of its last product
// moves the result by at most one ulp of a value below 2400 (2.4e-4). The vec2 hashes go through
// dot(q, q.yzx + 33.33) (q.yxz in hash32), whose multiply-adds GLSL lets the compiler fuse
// (llvmpipe does): that moves the dot, at most about 103, by up to two ulps (1.5e-5); the last
// line multiplies this by a slope of up to 416 and rounds a product of up to 2.2e4 (ulp 2e-3).
// About 1e-2 in all; a wrong constant or swizzle moves the values by anything up to 0.5.
constexpr float kHash11Tolerance = 2.5e-4f;
constexpr float kVec2HashTolerance = 1e-2f;

TEST_F(LibraryTest, HashesFollowTheirSinglePrecisionModelsAndStayBelowOne) {
    ShaderEval* eval = compile({"hash11( in0.x )", "hash21( in0.xy )", "hash22( in0.xy )", "hash32( in0.xy )"});
    ASSERT_NE(eval, nullptr);
    // Pixel-sized arguments, as effects pass them: whole and half pixels and a spread of others.
    std::vector<CaseInputs> cases = {{{0.0f, 0.0f, 0, 0}, {}}, {{0.5f, 0.5f, 0, 0}, {}}, {{1.0f, 2.0f, 0, 0}, {}}};
    for (int k = 0; k < 61; ++k) cases.push_back({{-180.0f + 8.37f * k, 250.0f - 6.91f * k, 0, 0}, {}});
    const auto results = eval->run(cases);
    ASSERT_EQ(results.size(), 4u);

    for (size_t i = 0; i < cases.size(); ++i) {
        const Vec2 p{cases[i].in0.x, cases[i].in0.y};
        struct Hash {
            Vec4 expected;
            int components;
            float tolerance;
        };
        const Hash hashes[4] = {{widen(model::hash11(p.x)), 1, kHash11Tolerance},
                                {widen(model::hash21(p)), 1, kVec2HashTolerance},
                                {widen(model::hash22(p)), 2, kVec2HashTolerance},
                                {widen(model::hash32(p)), 3, kVec2HashTolerance}};
        for (int h = 0; h < 4; ++h)
            for (int c = 0; c < hashes[h].components; ++c) {
                const float value = results[h][i][c];
                EXPECT_GE(value, 0.0f) << "hash " << h << " at (" << p.x << ", " << p.y << ")";
                EXPECT_LT(value, 1.0f) << "hash " << h << " at (" << p.x << ", " << p.y << ")";
                EXPECT_LE(wrappedDifference(value, hashes[h].expected[c]), hashes[h].tolerance)
                    << "hash " << h << " component " << c << " at (" << p.x << ", " << p.y << "): " << value
                    << " against " << hashes[h].expected[c];
            }
    }
}

TEST_F(LibraryTest, ValueNoiseAndItsFractalSumStayInZeroToOneAndMeetTheLatticeHashes) {
    ShaderEval* eval = compile({"vnoise( in0.xy )", "fbm2( in0.xy )", "hash21( in0.xy )"});
    ASSERT_NE(eval, nullptr);
    std::vector<CaseInputs> cases;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) cases.push_back({{-7.3f + 0.613f * x, -3.1f + 0.471f * y, 0, 0}, {}});
    const size_t latticeStart = cases.size();
    for (int k = 0; k < 16; ++k)
        cases.push_back({{static_cast<float>(k * 3 - 20), static_cast<float>(17 - k * 5), 0, 0}, {}});
    const auto results = eval->run(cases);
    ASSERT_EQ(results.size(), 3u);

    float lowest[2] = {1.0f, 1.0f};
    float highest[2] = {0.0f, 0.0f};
    for (size_t i = 0; i < cases.size(); ++i)
        for (int f = 0; f < 2; ++f) {
            const float value = results[f][i].x;
            EXPECT_GE(value, 0.0f) << (f == 0 ? "vnoise" : "fbm2") << " case " << i;
            EXPECT_LT(value, 1.0f) << (f == 0 ? "vnoise" : "fbm2") << " case " << i;
            lowest[f] = std::min(lowest[f], value);
            highest[f] = std::max(highest[f], value);
        }
    // Noise, not a constant: both spread over a good part of the interval.
    EXPECT_LT(lowest[0], 0.2f);
    EXPECT_GT(highest[0], 0.8f);
    EXPECT_GT(highest[1] - lowest[1], 0.3f);
    // On the lattice the smooth weights are 0 and value noise is the corner's hash.
    for (size_t i = latticeStart; i < cases.size(); ++i)
        EXPECT_EQ(results[0][i].x, results[2][i].x)
            << "lattice point (" << cases[i].in0.x << ", " << cases[i].in0.y << ")";
}

// An 8 x 8 input whose texel (x, y) holds (x / 8, y / 8, 0.5, 1), read unfiltered.
std::vector<Vec4> numberedTexels() {
    std::vector<Vec4> texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) texels.push_back({x / 8.0f, y / 8.0f, 0.5f, 1.0f});
    return texels;
}

TEST_F(LibraryTest, InputAccessClampsToThePictureAndReadsOnlyItsPartOfTheTexture) {
    ShaderEval* eval = compile({"srcPM( in0.xy )", "srcRGB( in0.xy )"});
    ASSERT_NE(eval, nullptr);

    // The picture is the lower-left 0.6 x 0.7 of the texture: texels x 0..4, y 0..5.
    ASSERT_TRUE(eval->setTexture("inputTexture", 8, 8, numberedTexels(), Filter::Nearest));
    eval->set("maxUV", 0.6f, 0.7f);
    const std::vector<CaseInputs> points = {
        {{-0.5f, 1.7f, 0, 0}, {}},  // outside: the picture's top-left corner
        {{0.0f, 1.0f, 0, 0}, {}},   // that corner
        {{1.0f, 1.0f, 0, 0}, {}},   // the picture's top-right texel, not the texture's
        {{2.0f, -3.0f, 0, 0}, {}},  // outside: the bottom-right corner
    };
    const Vec4 texel[4] = {
        {0, 5 / 8.0f, 0.5f, 1}, {0, 5 / 8.0f, 0.5f, 1}, {4 / 8.0f, 5 / 8.0f, 0.5f, 1}, {4 / 8.0f, 0, 0.5f, 1}};
    auto results = eval->run(points);
    ASSERT_EQ(results.size(), 2u);
    for (size_t i = 0; i < points.size(); ++i)
        expectNear(results[0][i], texel[i], 0.0f, "srcPM at point " + std::to_string(i));

    // Straight colour: black at and below alpha 1e-4 (never a division by a tiny alpha).
    ASSERT_TRUE(eval->setTexture(
        "inputTexture", 4, 1,
        {{5e-5f, 5e-5f, 5e-5f, 1e-4f}, {0.25f, 0.25f, 0.25f, 0.5f}, {0, 0, 0, 0}, {0.3f, 0.2f, 0.1f, 1.0f}},
        Filter::Nearest));
    eval->set("maxUV", 1.0f, 1.0f);
    results = eval->run({{{0.125f, 0.5f, 0, 0}, {}},
                         {{0.375f, 0.5f, 0, 0}, {}},
                         {{0.625f, 0.5f, 0, 0}, {}},
                         {{0.875f, 0.5f, 0, 0}, {}}});
    ASSERT_EQ(results.size(), 2u);
    const Vec4 straight[4] = {{0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0}, {0, 0, 0, 0}, {0.3f, 0.2f, 0.1f, 0}};
    for (size_t i = 0; i < 4; ++i)
        expectNear(results[1][i], straight[i], 1e-6f, "srcRGB of texel " + std::to_string(i));
}

// The read of the passes that keep what they read: what is not finite reads as 0, colours stay
// where half floats reach (above 1 they pass as they are), alpha stays in 0..1.
TEST_F(LibraryTest, NonFiniteInputReadsAsZeroAndEveryValueStaysFinite) {
    ShaderEval* eval = compile({"fxPictureAt( inputTexture, maxUV, in0.xy )"});
    ASSERT_NE(eval, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Vec4> texels = {
        {nan, 0.5f, inf, 1.0f}, {-inf, 0.25f, nan, inf}, {3.5f, 2.0f, 1.5f, 1.0f}, {1e6f, -1e6f, 0.25f, 2.0f},
        {0.1f, 0.2f, 0.3f, -0.5f}, {nan, nan, nan, nan}, {0.2f, 0.4f, 0.6f, 0.8f}, {-0.5f, 65504.0f, 0.0f, 1.0f}};
    const Vec4 expected[8] = {{0, 0.5f, 0, 1}, {0, 0.25f, 0, 0},        {3.5f, 2.0f, 1.5f, 1.0f},
                              {65504.0f, -65504.0f, 0.25f, 1.0f},        {0.1f, 0.2f, 0.3f, 0.0f},
                              {0, 0, 0, 0},    {0.2f, 0.4f, 0.6f, 0.8f}, {-0.5f, 65504.0f, 0.0f, 1.0f}};
    ASSERT_TRUE(eval->setTexture("inputTexture", 8, 1, texels, Filter::Nearest));
    eval->set("maxUV", 1.0f, 1.0f);
    std::vector<CaseInputs> points;
    for (int i = 0; i < 8; ++i) points.push_back({{(i + 0.5f) / 8.0f, 0.5f, 0, 0}, {}});
    const auto results = eval->run(points);
    ASSERT_EQ(results.size(), 1u);
    for (int i = 0; i < 8; ++i) expectNear(results[0][i], expected[i], 0.0f, "texel " + std::to_string(i));
}

TEST_F(LibraryTest, CoordinateHelpersAndMemoryReadsKeepInsideWhatExists) {
    const Vec4 lastStateTexel{0.75f, 0, 0, 1};
    expectTable(
        {
            // A resolution without height must not divide by zero.
            {"vec2( ASPECT(), PX() )", {640, 1, 0, 0}, 0.0f},
            {"toUV( toP( vec2( 0.25, 0.75 ) ) )", {0.25f, 0.75f, 0, 0}, 1e-6f},
            {"rot2( PI / 2.0 ) * vec2( 1.0, 0.0 )", {0, 1, 0, 0}, 1e-6f},
            {"echoAt( 1, vec2( 0.5 ) )", {0.2f, 0, 0, 1}, 0.0f},
            {"echoAt( 7, vec2( 0.5 ) )", {0.4f, 0, 0, 1}, 0.0f},
            {"echoAt( -1, vec2( 0.5 ) )", {0.4f, 0, 0, 1}, 0.0f},
            {"stateCell( vec2( 1.0, 1.0 ) )", lastStateTexel, 0.0f},
            {"stateCell( vec2( 0.999, 0.0 ) )", lastStateTexel, 0.0f},
            {"stateCell( vec2( 0.26, 0.5 ) )", {0.25f, 0, 0, 1}, 0.0f},
        },
        {}, [&](ShaderEval& eval) {
            eval.set("resolution", 640.0f, 0.0f);
            for (int k = 0; k < 4; ++k) {
                const std::string sampler = "echoTex" + std::to_string(k);
                ASSERT_TRUE(eval.setTexture(sampler.c_str(), 1, 1, {{0.1f * (k + 1), 0, 0, 1}}, Filter::Nearest));
            }
            ASSERT_TRUE(eval.setTexture(
                "stateTex", 4, 1, {{0, 0, 0, 1}, {0.25f, 0, 0, 1}, {0.5f, 0, 0, 1}, lastStateTexel}, Filter::Nearest));
        });
}

const char kGradientStops[] =
    "vec3 stops( float t ) { return grad4( t, vec3( 1.0, 0.0, 0.0 ), vec3( 0.0, 1.0, 0.0 ), vec3( 0.0, 0.0, 1.0 ), "
    "vec3( 1.0, 1.0, 1.0 ) ); }\n";

Vec4 stops(float t) { return widen(model::grad4(t, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1})); }

TEST_F(LibraryTest, ColourHelpersGiveTheirValuesAtTheEdges) {
    const Vec4 nothing{};
    const Vec4 under{0.9f, 0.6f, 0.3f, 0.9f};
    expectTable(
        {
            {"luma( vec3( 1.0 ) )", {1, 0, 0, 0}, 1e-6f},
            {"luma( vec3( 0.2, 0.5, 0.9 ) )", widen(model::luma({0.2f, 0.5f, 0.9f})), 1e-6f},
            {"stops( -2.0 )", {1, 0, 0, 0}, 0.0f},
            {"stops( 1.0 / 3.0 )", {0, 1, 0, 0}, 1e-6f},
            {"stops( 2.0 / 3.0 )", {0, 0, 1, 0}, 1e-6f},
            {"stops( 5.0 )", {1, 1, 1, 0}, 0.0f},
            {"stops( 0.5 )", stops(0.5f), 1e-6f},
            {"stops( 0.9 )", stops(0.9f), 1e-6f},
            {"hex( 0xFF8000 )", {1, 128 / 255.0f, 0, 0}, 1e-6f},
            {"hex( 0x123456 )", widen(model::hex(0x123456)), 1e-6f},
            {"outPM( vec3( 2.0, -1.0, 0.5 ), 1.5 )", {1, 0, 0.5f, 1}, 0.0f},
            {"outPM( vec3( 0.5, 0.25, 1.0 ), 0.5 )", model::outPM({0.5f, 0.25f, 1.0f}, 0.5f), 1e-6f},
            {"safePM( vec4( 0.8, 0.2, 0.1, 0.5 ) )", {0.5f, 0.2f, 0.1f, 0.5f}, 1e-6f},
            {"safePM( vec4( 1.5, 0.2, -0.1, 2.0 ) )", {1, 0.2f, 0, 1}, 1e-6f},
            {"safePM( vec4( 0.5, uintBitsToFloat( 0x7fc00000u ), 0.2, 0.8 ) )", nothing, 0.0f},
            {"safePM( vec4( 0.5, 0.2, 0.1, uintBitsToFloat( 0x7f800000u ) ) )", nothing, 0.0f},
            {"safePM( vec4( 0.3, 0.3, 0.3, -0.2 ) )", nothing, 0.0f},
            {"over( vec4( 0.2, 0.4, 0.6, 1.0 ), vec4( 0.9, 0.6, 0.3, 0.9 ) )", {0.2f, 0.4f, 0.6f, 1}, 0.0f},
            {"over( vec4( 0.0 ), vec4( 0.9, 0.6, 0.3, 0.9 ) )", under, 0.0f},
            {"over( vec4( 0.25, 0.0, 0.0, 0.5 ), vec4( 0.9, 0.6, 0.3, 0.9 ) )",
             model::over({0.25f, 0.0f, 0.0f, 0.5f}, under), 1e-6f},
        },
        kGradientStops);
}

// Transcendentals on the GPU may differ from the C library by a few ulps.
float relative(float expected) { return 1e-5f * std::max(1.0f, std::fabs(expected)); }

TEST_F(LibraryTest, GuardedMathStaysFiniteWhereTheBuiltInsAreUndefined) {
    const Vec4 zero{};
    std::vector<Expectation> table = {
        {"fxPow( 0.0, 2.0 )", widen(model::fxPow(0.0f, 2.0f)), 1e-6f},
        {"fxPow( -8.0, 1.0 / 3.0 )", widen(model::fxPow(-8.0f, 1.0f / 3.0f)), 1e-6f},
        {"fxPow( 0.0, 0.0 )", {1, 0, 0, 0}, relative(1.0f)},
        {"fxPow( 2.0, 10.0 )", {1024, 0, 0, 0}, relative(1024.0f)},
        {"fxPow( vec4( -1.0, 0.0, 4.0, 9.0 ), vec4( 0.5 ) )",
         {model::fxPow(-1, 0.5f), 0.0f, 2.0f, 3.0f},
         relative(3.0f)},
        {"fxSqrt( -4.0 )", zero, 0.0f},
        {"fxSqrt( vec3( -1.0, 0.0, 9.0 ) )", {0, 0, 3, 0}, relative(3.0f)},
        {"fxLog( 0.0 )", widen(model::fxLog(0.0f)), relative(model::fxLog(0.0f))},
        {"fxLog( -5.0 )", widen(model::fxLog(-5.0f)), relative(model::fxLog(-5.0f))},
        {"fxLog( vec3( 0.0, 1.0, 2.718281828 ) )",
         {model::fxLog(0.0f), 0.0f, 1.0f, 0.0f},
         relative(model::fxLog(0.0f))},
        {"fxLog2( 0.0 )", widen(model::fxLog2(0.0f)), relative(model::fxLog2(0.0f))},
        {"fxLog2( vec3( -1.0, 8.0, 0.5 ) )", {model::fxLog2(-1.0f), 3.0f, -1.0f, 0.0f}, relative(model::fxLog2(0.0f))},
        {"fxAtan( 0.0, 0.0 )", zero, 0.0f},
        {"fxAtan( 1e-21, -1e-21 )", zero, 0.0f},
        {"fxAtan( 0.0, -1.0 )", widen(model::fxAtan(0.0f, -1.0f)), relative(3.2f)},
        {"fxAtan( -1.0, 1e-30 )", widen(model::fxAtan(-1.0f, 1e-30f)), relative(1.6f)},
        {"fxAtan( 1.0 )", widen(model::fxAtan(1.0f)), relative(1.0f)},
        {"fxNormalize( vec2( 0.0 ) )", zero, 0.0f},
        {"fxNormalize( vec3( 0.0 ) )", {0, 0, 1, 0}, 0.0f},
        {"fxNormalize( vec3( 1e-21, 0.0, 0.0 ) )", {0, 0, 1, 0}, 0.0f},
        {"fxNormalize( vec4( 0.0 ) )", zero, 0.0f},
        {"fxNormalize( vec3( 3.0, 0.0, -4.0 ) )", widen(model::fxNormalize(Vec3{3, 0, -4})), 1e-6f},
        {"fxNormalize( vec2( -5.0, 12.0 ) )", widen(model::fxNormalize(Vec2{-5, 12})), 1e-6f},
        {"fxNormalize( vec4( 1.0, 1.0, 1.0, 1.0 ) )", model::fxNormalize(Vec4{1, 1, 1, 1}), 1e-6f},
        {"fxSmoothstep( 0.5, 0.5, 0.4999 )", zero, 0.0f},
        {"fxSmoothstep( 0.5, 0.5, 0.5 )", {1, 0, 0, 0}, 0.0f},
        {"fxSmoothstep( 0.5, 0.5, vec3( 0.4, 0.5, 0.6 ) )", {0, 1, 1, 0}, 0.0f},
        {"fxSmoothstep( 0.0, 1.0, 0.25 )", widen(model::fxSmoothstep(0, 1, 0.25f)), 1e-6f},
        {"fxSmoothstep( 1.0, 0.0, 0.25 )", widen(model::fxSmoothstep(1, 0, 0.25f)), 1e-6f},
        {"fxSmoothstep( vec2( 0.0, 0.5 ), vec2( 1.0, 0.5 ), vec2( 0.25, 0.49 ) )",
         {model::fxSmoothstep(0, 1, 0.25f), 0, 0, 0},
         1e-6f},
        {"fxSmoothstep( 0.2, 0.6, vec4( 0.1, 0.3, 0.5, 0.7 ) )",
         {model::fxSmoothstep(0.2f, 0.6f, 0.1f), model::fxSmoothstep(0.2f, 0.6f, 0.3f),
          model::fxSmoothstep(0.2f, 0.6f, 0.5f), model::fxSmoothstep(0.2f, 0.6f, 0.7f)},
         1e-6f},
    };
    expectTable(table);
}

}  // namespace
}  // namespace fx::gltest
