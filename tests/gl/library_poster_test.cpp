// The poster's own helpers on the context, and its complete main program as the kit builds it:
// it links, and an effect whose code does not compile fails GL initialisation cleanly.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/rozu_kestrovane.h"
#include "framework/fx_base.h"
#include "shader_eval.h"

namespace fx::gltest {
namespace {

namespace model = reference::library;

TEST_F(LibraryTest, HsvToRgbGivesTheBandColours) {
    ShaderEval* eval = compile({"hsv2rgb( in0.xyz )"});
    ASSERT_NE(eval, nullptr);
    // The coloured bands of 4 levels at the default hue shift, one of 8 levels whose hue wraps
    // past 1, a band without saturation, and the primaries.
    const auto band = [](float hueShift, float t, float saturation) {
        const float hue = hueShift + t * 0.35f;
        return Vec4{hue - std::floor(hue), saturation, 0.55f + 0.45f * t, 0};
    };
    const std::vector<CaseInputs> cases = {
        {band(0.3f, 1 / 3.0f, 1), {}},
        {band(0.3f, 2 / 3.0f, 1), {}},
        {band(0.9f, 3 / 7.0f, 1), {}},
        {band(0.3f, 1 / 3.0f, 0), {}},
        {{0, 1, 1, 0}, {}},
        {{1 / 3.0f, 1, 1, 0}, {}},
        {{2 / 3.0f, 1, 1, 0}, {}},
    };
    const auto results = eval->run(cases);
    ASSERT_EQ(results.size(), 1u);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Vec4& hsv = cases[i].in0;
        expectNear(results[0][i], widen(model::hsv2rgb({hsv.x, hsv.y, hsv.z})), 1e-6f, "case " + std::to_string(i));
    }
    expectNear(results[0][3], {0.7f, 0.7f, 0.7f, 0}, 1e-6f, "no saturation");
    expectNear(results[0][4], {1, 0, 0, 0}, 1e-6f, "red");
    expectNear(results[0][5], {0, 1, 0, 0}, 1e-6f, "green");
    expectNear(results[0][6], {0, 0, 1, 0}, 1e-6f, "blue");
}

TEST_F(LibraryTest, EdgeMagnitudeIsZeroOnFlatPicturesAndFullOnAStep) {
    ShaderEval* eval = compile({"edgeMag( in0.xy, 1.2 )"});
    ASSERT_NE(eval, nullptr);
    eval->set("resolution", 16.0f, 16.0f);
    eval->set("maxUV", 1.0f, 1.0f);
    const std::vector<CaseInputs> points = {
        {{0.5f, 0.5f, 0, 0}, {}}, {{0.2f, 0.3f, 0, 0}, {}}, {{0.8f, 0.7f, 0, 0}, {}}};

    std::vector<Vec4> step;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) step.push_back(x < 8 ? Vec4{0, 0, 0, 1} : Vec4{1, 1, 1, 1});
    ASSERT_TRUE(eval->setTexture("inputTexture", 16, 16, step, Filter::Linear));
    auto results = eval->run(points);
    ASSERT_EQ(results.size(), 1u);
    // At the step the right column reads 1 and the left 0, 1.2 pixels away: gx = 1 + 2 + 1.
    EXPECT_NEAR(results[0][0].x, 4.0f, 1e-5f) << "on the step";
    EXPECT_EQ(results[0][1].x, 0.0f) << "dark side";
    EXPECT_EQ(results[0][2].x, 0.0f) << "bright side";

    ASSERT_TRUE(
        eval->setTexture("inputTexture", 16, 16, std::vector<Vec4>(256, {0.2f, 0.3f, 0.1f, 0.5f}), Filter::Linear));
    results = eval->run(points);
    ASSERT_EQ(results.size(), 1u);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(results[0][i].x, 0.0f) << "flat picture, point " << i;
}

const FFGLViewportStruct kViewport{0, 0, 64, 36};

// The poster with the framework's own programs left out, so that StartGL builds only what the
// kit builds: the main program from the composed source and the kit's vertex shader, and the quad.
class PosterMainProgram : public ROZU_Kestrovane {
public:
    bool linked() { return IsGLReady() && GetShader().IsReady(); }

protected:
    FFResult Init() override { return FF_SUCCESS; }
};

TEST_F(LibraryTest, PosterMainProgramCompilesAndLinks) {
    PosterMainProgram poster;
    const auto start = std::chrono::steady_clock::now();
    const FFResult started = poster.StartGL(kViewport);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(started, FF_SUCCESS);
    EXPECT_TRUE(poster.linked());
    // Mesa keeps compiled shaders in a disk cache; only a run without it shows a cold compile.
    const char* cacheOff = std::getenv("MESA_SHADER_CACHE_DISABLE");
    std::printf(
        "poster main program: effectProgramText %zu characters, composed source %zu, compile and link %.0f ms "
        "(Mesa shader cache %s)\n",
        poster.getEffectProgramText().size(), poster.ComposeFragmentSource().size(), elapsed.count(),
        cacheOff != nullptr ? "disabled" : "may be warm");
    poster.StopGL();
    EXPECT_FALSE(poster.linked());
}

// An effect of the family whose fragment code has a syntax error.
class BrokenEffect : public FXBase {
public:
    BrokenEffect() { setupEffect("\nvoid main()\n{\n\tfragColor = ;\n}\n", false, BodyMotion::PictureRidesBody, 0, 0); }
};

// GL objects alive among the first names of this fresh context.
int liveGLObjects() {
    int live = 0;
    for (GLuint name = 1; name <= 64; ++name)
        live += glIsProgram(name) + glIsShader(name) + glIsBuffer(name) + glIsVertexArray(name) + glIsTexture(name) +
                glIsFramebuffer(name);
    return live;
}

TEST_F(LibraryTest, EffectCodeThatDoesNotCompileFailsGLInitialisationAndLeavesNothing) {
    BrokenEffect effect;
    const int objectsBefore = liveGLObjects();
    const std::size_t programsBefore = gputest::programsOnThisContext();

    testing::internal::CaptureStderr();
    const FFResult started = effect.StartGL(kViewport);
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(started, FF_FAIL);
    EXPECT_FALSE(effect.IsGLReady());
    EXPECT_EQ(liveGLObjects(), objectsBefore);
    EXPECT_EQ(gputest::programsOnThisContext(), programsBefore);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.rfind("Fragment Shader error: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(printed.back(), '\n');
}

}  // namespace
}  // namespace fx::gltest
