// Evaluates GLSL expressions with the shader library exactly as the poster's main program has
// it: the kit's headers and the poster's parameter uniforms, the framework's defines, prologue
// and guarded math, and the rewritten library and effect helpers. Only the framework main() is
// replaced by one that writes expression e, evaluated for case i, to pixel (i, e) of an RGBA32F
// target.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ffgl/ex/shader.h"
#include "gpu_gl_fixture.h"
#include "reference/library_model.h"

namespace fx::gltest {

using reference::library::Vec4;

enum class Filter { Nearest, Linear };

// A small RGBA32F texture, clamped to its edges, rows bottom first, no mipmaps.
class DataTexture {
public:
    DataTexture() = default;
    DataTexture(const DataTexture&) = delete;
    DataTexture& operator=(const DataTexture&) = delete;

    bool create(int width, int height, const std::vector<Vec4>& texels, Filter filter);
    void release();
    GLuint name() const { return texture; }

private:
    GLuint texture = 0;
};

// What one case of a run reads as the GLSL globals `in0` and `in1`.
struct CaseInputs {
    Vec4 in0;
    Vec4 in1;
};

class ShaderEval {
public:
    // Each expression is GLSL of type float, vec2, vec3, vec4 or bool (padded with zeros, true
    // as 1); `helpers` is GLSL placed after the library, for what an expression cannot say.
    ShaderEval(std::vector<std::string> expressions, std::string helpers = {});
    ShaderEval(const ShaderEval&) = delete;
    ShaderEval& operator=(const ShaderEval&) = delete;

    // Compiles on the current context; a failure has already printed the driver's log.
    bool build();
    void release();

    // Uniforms keep their values over runs.
    void set(const char* uniform, float x);
    void set(const char* uniform, float x, float y);
    void set(const char* uniform, float x, float y, float z, float w);
    void setInt(const char* uniform, int value);
    // Makes the sampler read a texture this evaluator owns from now on.
    bool setTexture(const char* sampler, int width, int height, const std::vector<Vec4>& texels, Filter filter);

    // results[e][i]: expression e for case i; one case with zero inputs when `cases` is empty.
    // Empty when the draw could not be made.
    std::vector<std::vector<Vec4>> run(const std::vector<CaseInputs>& cases = {});

private:
    std::string fragmentSource() const;

    std::vector<std::string> expressions;
    std::string helpers;
    ffglex::FFGLShader program;
    std::map<std::string, DataTexture> textures;
};

// One row of a table: a literal expression and the value it must give.
struct Expectation {
    std::string expression;
    Vec4 expected;
    float tolerance;
};

// A fresh context per test; the evaluators it compiles are released before the context goes.
class LibraryTest : public gputest::GpuTest {
protected:
    // nullptr (and a test failure) when the program does not build.
    ShaderEval* compile(std::vector<std::string> expressions, std::string helpers = {});
    // Evaluates the whole table with one program, after `prepare` has set its uniforms and
    // textures (none by default).
    void expectTable(const std::vector<Expectation>& table, const std::string& helpers = {},
                     const std::function<void(ShaderEval&)>& prepare = {});
    void TearDown() override;

private:
    std::vector<std::unique_ptr<ShaderEval>> evaluators;
};

// Model values widened the way the evaluation program widens its results.
Vec4 widen(float v);
Vec4 widen(reference::library::Vec2 v);
Vec4 widen(reference::library::Vec3 v);

// Channel-wise comparison; `what` names the case in the failure message.
void expectNear(const Vec4& actual, const Vec4& expected, float tolerance, const std::string& what);

}  // namespace fx::gltest
