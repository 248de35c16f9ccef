/*
 * Builds and runs a fragment program that evaluates test expressions with the shader library. The
 * poster's composed source is kept up to its framework main(), and a main() is appended that reads
 * case inputs from a two-row texture and writes expression `e` for case `i` to the cell at column
 * i, row e. DataTexture holds the float inputs and any sampler textures. ShaderEval composes its
 * source from the shared prefix, keeps its uniforms and textures, and on each run creates and
 * releases its own input texture, target and quad. LibraryTest owns the evaluators it compiles and
 * releases them in TearDown; build, set and run all act on the current context.
 */
#include "shader_eval.h"

#include <utility>

#include "effects/rozu_kestrovane.h"
#include "ffgl/ex/scoped_bindings.h"
#include "ffgl/ex/screen_quad.h"
#include "framework/gpu/render_target.h"
#include "framework/program_assembly.h"
#include "shaders/shader_texts.h"

namespace fx::gltest {
namespace {

// Unit 0 stays empty, so that a sampler no test binds reads nothing rather than a test texture.
constexpr GLuint kFirstTextureUnit = 1;

// The case's inputs, and every result type widened to vec4.
const char kEvalMainHead[] =
    "\nuniform sampler2D caseInputs;\n"
    "vec4 in0;\n"
    "vec4 in1;\n"
    "vec4 toResult( float v ) { return vec4( v, 0.0, 0.0, 0.0 ); }\n"
    "vec4 toResult( vec2 v ) { return vec4( v, 0.0, 0.0 ); }\n"
    "vec4 toResult( vec3 v ) { return vec4( v, 0.0 ); }\n"
    "vec4 toResult( vec4 v ) { return v; }\n"
    "vec4 toResult( bool v ) { return vec4( v ? 1.0 : 0.0 ); }\n";

// Each fragment is one cell: x picks the case column of the inputs texture and y the expression
// row, both from the integer part of gl_FragCoord.
const char kEvalMainTail[] =
    "void main()\n"
    "{\n"
    "\tivec2 cell = ivec2( gl_FragCoord.xy );\n"
    "\tin0 = texelFetch( caseInputs, ivec2( cell.x, 0 ), 0 );\n"
    "\tin1 = texelFetch( caseInputs, ivec2( cell.x, 1 ), 0 );\n"
    "\tfragColor = expressionValue( cell.y );\n"
    "}\n";

// False when the suffix is longer, so compare never runs past the start of text.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The poster's composed fragment source up to the framework main(); empty when that main() is
// not where the assembly puts it.
std::string composePrefix() {
    // The suffix removed is the main wrapper after the same rewriteSafeMath pass. If the composed
    // source does not end in exactly that text, the empty result makes every build fail.
    const ROZU_Kestrovane poster;
    const std::string source = poster.ComposeFragmentSource();
    const std::string frameworkMain = rewriteSafeMath(shaders::main_wrapper);
    if (!endsWith(source, frameworkMain)) return {};
    return source.substr(0, source.size() - frameworkMain.size());
}

std::string libraryProgramPrefix() {
    // Composed once on first use and shared by every evaluator in the process.
    static const std::string prefix = composePrefix();
    return prefix;
}

}  // namespace

bool DataTexture::create(int width, int height, const std::vector<Vec4>& texels, Filter filter) {
    // Any earlier texture is deleted first, so create can be called again on the same object.
    release();
    // A 4x2 texture needs exactly 8 texels; a mismatch or a non-positive size fails before any GL
    // call.
    if (width <= 0 || height <= 0 || texels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    glGenTextures(1, &texture);
    if (texture == 0) return false;
    const GLint mode = filter == Filter::Linear ? GL_LINEAR : GL_NEAREST;
    // The previous 2D binding comes back when the scope ends.
    ffglex::Scoped2DTextureBinding binding(texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    // Clamping keeps a linear fetch at the border from blending with the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void DataTexture::release() {
    if (texture != 0) glDeleteTextures(1, &texture);
    texture = 0;
}

ShaderEval::ShaderEval(std::vector<std::string> expressions, std::string helpers)
    : expressions(std::move(expressions)), helpers(std::move(helpers)) {}

std::string ShaderEval::fragmentSource() const {
    std::string source = libraryProgramPrefix();
    if (source.empty()) return {};
    source += kEvalMainHead;
    source += helpers;
    source += "\nvec4 expressionValue( int row )\n{\n";
    // With expressions {"a", "b"}, row 0 returns toResult( a ) and row 1 toResult( b ); toResult's
    // overloads widen each type to vec4.
    for (size_t e = 0; e < expressions.size(); ++e)
        source += "\tif( row == " + std::to_string(e) + " ) return toResult( " + expressions[e] + " );\n";
    // Rows past the last expression read zero.
    source += "\treturn vec4( 0.0 );\n}\n";
    return source + kEvalMainTail;
}

bool ShaderEval::build() {
    const std::string fragment = fragmentSource();
    // An empty source from a missing prefix fails without compiling.
    return !fragment.empty() && program.Compile(std::string(shaders::framework_vertex), fragment);
}

void ShaderEval::release() {
    program.FreeGLResources();
    for (auto& named : textures) named.second.release();
    textures.clear();
}

void ShaderEval::set(const char* uniform, float x) {
    // Set runs with this program bound; the earlier binding is restored when the scope ends.
    ffglex::ScopedShaderBinding binding(program.GetGLID());
    program.Set(uniform, x);
}

void ShaderEval::set(const char* uniform, float x, float y) {
    ffglex::ScopedShaderBinding binding(program.GetGLID());
    program.Set(uniform, x, y);
}

void ShaderEval::set(const char* uniform, float x, float y, float z, float w) {
    ffglex::ScopedShaderBinding binding(program.GetGLID());
    program.Set(uniform, x, y, z, w);
}

void ShaderEval::setInt(const char* uniform, int value) {
    ffglex::ScopedShaderBinding binding(program.GetGLID());
    program.Set(uniform, value);
}

bool ShaderEval::setTexture(const char* sampler, int width, int height, const std::vector<Vec4>& texels,
                            Filter filter) {
    // operator[] adds the entry on first use. A failed create leaves that entry with texture name
    // 0, which run still binds to the sampler.
    return textures[sampler].create(width, height, texels, filter);
}

std::vector<std::vector<Vec4>> ShaderEval::run(const std::vector<CaseInputs>& cases) {
    // With no cases, one column is still drawn, and its inputs are the zero-initialised texels.
    const int columns = cases.empty() ? 1 : static_cast<int>(cases.size());
    const int rows = static_cast<int>(expressions.size());
    // Two rows: row 0 holds each case's in0 and row 1 its in1. With 3 cases, texels 0 to 2 are in0
    // and 3 to 5 are in1, read by the shader at y 0 and 1.
    std::vector<Vec4> inputTexels(static_cast<size_t>(columns) * 2);
    for (size_t i = 0; i < cases.size(); ++i) {
        inputTexels[i] = cases[i].in0;
        inputTexels[columns + i] = cases[i].in1;
    }

    std::vector<std::vector<Vec4>> results;
    DataTexture caseInputs;
    RenderTarget target;
    ffglex::FFGLScreenQuad quad;
    // Each step short-circuits. A failure anywhere returns empty results, and the releases below
    // run either way.
    if (program.IsReady() && rows > 0 && caseInputs.create(columns, 2, inputTexels, Filter::Nearest) &&
        target.create(columns, rows, TargetFormat::RGBA32F) && quad.Initialise()) {
        // Reverts to the earlier framebuffer binding when the scope ends.
        ffglex::ScopedFBOBinding framebuffer(target.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        // A viewport of exactly columns x rows gives one fragment per (case, expression) cell.
        glViewport(0, 0, columns, rows);
        ffglex::ScopedShaderBinding binding(program.GetGLID());

        // Unit 1 takes the case inputs. The textures map fills units 2, 3 and so on in
        // sampler-name order, and each sampler uniform is set to its unit.
        std::vector<std::pair<GLuint, GLuint>> bound;  // unit, texture
        bound.emplace_back(kFirstTextureUnit, caseInputs.name());
        program.Set("caseInputs", static_cast<int>(kFirstTextureUnit));
        for (const auto& named : textures) {
            const GLuint unit = kFirstTextureUnit + static_cast<GLuint>(bound.size());
            bound.emplace_back(unit, named.second.name());
            program.Set(named.first.c_str(), static_cast<int>(unit));
        }
        for (const auto& [unit, texture] : bound) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        quad.Draw();
        // Units are cleared after the draw and unit 0 is made active again, so later GL code finds
        // no texture left bound.
        for (const auto& unitAndTexture : bound) {
            glActiveTexture(GL_TEXTURE0 + unitAndTexture.first);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);

        std::vector<Vec4> pixels(static_cast<size_t>(columns) * rows);
        // Reading starts at the bottom row, which is expression 0 because gl_FragCoord.y starts
        // there, so row e of pixels is expression e.
        glReadPixels(0, 0, columns, rows, GL_RGBA, GL_FLOAT, pixels.data());
        // Slices the flat buffer into one vector per expression, with `columns` values each.
        for (int e = 0; e < rows; ++e)
            results.emplace_back(pixels.begin() + e * columns, pixels.begin() + (e + 1) * columns);
    }
    quad.Release();
    target.release();
    caseInputs.release();
    return results;
}

ShaderEval* LibraryTest::compile(std::vector<std::string> expressions, std::string helpers) {
    // The evaluator is stored even when build fails, so TearDown still releases whatever it made.
    evaluators.push_back(std::make_unique<ShaderEval>(std::move(expressions), std::move(helpers)));
    if (evaluators.back()->build()) return evaluators.back().get();
    ADD_FAILURE() << "the evaluation program does not build: see the shader log above, or the poster's "
                     "composed source no longer ends in the framework main()";
    return nullptr;
}

void LibraryTest::expectTable(const std::vector<Expectation>& table, const std::string& helpers,
                              const std::function<void(ShaderEval&)>& prepare) {
    std::vector<std::string> expressions;
    for (const Expectation& row : table) expressions.push_back(row.expression);
    ShaderEval* eval = compile(expressions, helpers);
    ASSERT_NE(eval, nullptr);
    if (prepare) prepare(*eval);
    // No cases are given, so each result row has one value, at index 0.
    const auto results = eval->run();
    // An empty result from a failed draw stops the test here rather than indexing past the end.
    ASSERT_EQ(results.size(), table.size());
    for (size_t e = 0; e < table.size(); ++e)
        expectNear(results[e][0], table[e].expected, table[e].tolerance, table[e].expression);
}

void LibraryTest::TearDown() {
    // Releases every evaluator's program and textures while the fixture's context is still
    // current.
    for (auto& evaluator : evaluators) evaluator->release();
    evaluators.clear();
}

// The same zero padding as the shader's toResult overloads, so a model value compares channel by
// channel.
Vec4 widen(float v) { return {v, 0.0f, 0.0f, 0.0f}; }
Vec4 widen(reference::library::Vec2 v) { return {v.x, v.y, 0.0f, 0.0f}; }
Vec4 widen(reference::library::Vec3 v) { return {v.x, v.y, v.z, 0.0f}; }

void expectNear(const Vec4& actual, const Vec4& expected, float tolerance, const std::string& what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", channel " << c;
}

}  // namespace fx::gltest
