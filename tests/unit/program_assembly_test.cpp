/*
 * Tests the text steps that build an effect's GLSL program. rewriteCalls renames calls of one
 * whole name, and rewriteSafeMath applies it to seven built-ins. prepareEffectCode renames the
 * entry point and the input coordinate, and programDefines turns ProgramFlags into a #define
 * block. assembleEffectProgram joins the defines, constants, prologue and guard functions, then
 * the library, the effect and the trailing shader texts. The last test checks that order, and that
 * only the fixed head still calls unguarded built-ins.
 */
#include "framework/program_assembly.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/glsl_constants.h"
#include "shaders/shader_texts.h"

namespace fx {
namespace {

// name is the identifier to find and replacement its substitute; text is the input and expected
// the required output.
struct CallCase {
    const char* what;
    const char* name;
    const char* replacement;
    const char* text;
    const char* expected;
};

TEST(ProgramAssembly, RewritesOnlyCallsOfTheWholeName) {
    // These cases pin the match rule. The name must start the text or follow a character that is
    // neither an identifier character nor a dot. It must then reach '(' across spaces or tabs
    // only, and that whitespace is kept. A newline breaks the match, as does any longer identifier
    // such as log2 for log.
    const CallCase cases[] = {
        {"call at the very start", "pow", "fxPow", "pow(a, b)", "fxPow(a, b)"},
        {"name as the last characters", "pow", "fxPow", "x = pow", "x = pow"},
        {"only blanks up to the end", "pow", "fxPow", "x = pow \t", "x = pow \t"},
        {"after a letter", "pow", "fxPow", "apow(x)", "apow(x)"},
        {"after a digit", "pow", "fxPow", "2pow(x)", "2pow(x)"},
        {"after an underscore", "pow", "fxPow", "_pow(x)", "_pow(x)"},
        {"after a dot", "pow", "fxPow", "v.pow(x)", "v.pow(x)"},
        {"longer identifier", "pow", "fxPow", "powx(a)", "powx(a)"},
        {"blanks kept before (", "pow", "fxPow", "y = pow  (a, b)", "y = fxPow  (a, b)"},
        {"tab kept before (", "pow", "fxPow", "y = pow\t(a, b)", "y = fxPow\t(a, b)"},
        {"newline before (", "pow", "fxPow", "y = pow\n(a, b)", "y = pow\n(a, b)"},
        {"nested calls", "pow", "fxPow", "(pow(pow(x, 2.0), 3.0))", "(fxPow(fxPow(x, 2.0), 3.0))"},
        {"rejected then accepted", "pow", "fxPow", "mypow(x)+pow(y)", "mypow(x)+fxPow(y)"},
        {"already guarded", "pow", "fxPow", "fxPow(a, b)", "fxPow(a, b)"},
        {"log2 under the log rule", "log", "fxLog", "log2(x) + log (y)", "log2(x) + fxLog (y)"},
        {"empty text", "pow", "fxPow", "", ""},
    };
    for (const CallCase& c : cases)
        EXPECT_EQ(rewriteCalls(c.text, c.name, c.replacement), c.expected) << c.what;
}

// inversesqrt is outside the set and stays as written.
TEST(ProgramAssembly, SafeMathRewriteCoversTheSevenBuiltinsOnly) {
    const std::string text =
        "smoothstep(0.0, 1.0, x) normalize(v) sqrt(a) pow(a, b) atan(y, x) log2(a) log(a) inversesqrt(a)";
    const std::string expected =
        "fxSmoothstep(0.0, 1.0, x) fxNormalize(v) fxSqrt(a) fxPow(a, b) fxAtan(y, x) fxLog2(a) fxLog(a) "
        "inversesqrt(a)";
    EXPECT_EQ(rewriteSafeMath(text), expected);
    // Running the rewrite a second time must leave the output unchanged.
    EXPECT_EQ(rewriteSafeMath(expected), expected) << "guarded calls are not guarded twice";
}

// Only the first exact text "void main()" is renamed, even inside a comment; other spellings are
// not touched. Every i_uv substring becomes fxUV, including ones inside longer identifiers.
TEST(ProgramAssembly, PreparesTheEffectCode) {
    const struct {
        const char* what;
        const char* code;
        const char* expected;
    } cases[] = {
        {"entry point and input coordinate", "void main() { fragColor = texture(inputTexture, i_uv); }",
         "void fxMainKyv() { fragColor = texture(inputTexture, fxUV); }"},
        {"only the first entry point", "void main() {}\nvoid main() {}", "void fxMainKyv() {}\nvoid main() {}"},
        {"a comment before the entry point takes the rename",
         "// void main() comes last\nvoid main() {}", "// void fxMainKyv() comes last\nvoid main() {}"},
        {"other spacing is not an entry point", "void main( ) {} void main(void) {}",
         "void main( ) {} void main(void) {}"},
        {"i_uv inside longer identifiers", "vec2 my_i_uv = i_uv2 + i_uvi_uv;", "vec2 my_fxUV = fxUV2 + fxUVfxUV;"},
        {"no entry point", "float f() { return 1.0; }", "float f() { return 1.0; }"},
    };
    for (const auto& c : cases) EXPECT_EQ(prepareEffectCode(c.code), c.expected) << c.what;
}

// From these cases, the flags map in order to FX_GENERIC_INERTIA, FX_MAKE_3D, FX_MOTION_REVEAL and
// FX_VOLUME_3D. The fourth is on when only three are given, and FX_BRAND is 0 in every case. The
// block has no trailing newline.
TEST(ProgramAssembly, DefineBlockFollowsTheFlags) {
    const struct {
        const char* what;
        ProgramFlags flags;
        const char* expected;
    } cases[] = {
        {"poster effect", {true, true, true},
         "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n#define FX_VOLUME_3D 1\n"
         "#define FX_BRAND 0"},
        {"no 3D", {true, false, true},
         "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1\n#define FX_VOLUME_3D 1\n"
         "#define FX_BRAND 0"},
        {"own Motion_Sens", {true, true, false},
         "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n#define FX_VOLUME_3D 1\n"
         "#define FX_BRAND 0"},
        {"reads bodyVel", {false, true, true},
         "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n#define FX_VOLUME_3D 1\n"
         "#define FX_BRAND 0"},
        {"a variant without Volume_3D", {true, true, true, false},
         "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n#define FX_VOLUME_3D 0\n"
         "#define FX_BRAND 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(programDefines(c.flags), c.expected) << c.what;
}

// The fixed head keeps calling the built-ins (the guards are built from them); everything after
// it, library included, calls only the guarded versions.
TEST(ProgramAssembly, GuardsTheBodyButNotTheFixedHead) {
    const ProgramFlags flags{true, true, true};
    // The effect uses main, i_uv and pow, so the test sees all three rewrites land in the body.
    const std::string effect = "\nvoid main()\n{\n\tfragColor = vec4(pow(i_uv.x, 2.0));\n}\n";
    const std::string program = assembleEffectProgram(effect, flags);

    const std::string head =
        programDefines(flags) + std::string(glslConstants()) + std::string(shaders::program_prologue) +
        std::string(shaders::safe_math);
    // ASSERT stops the test here, because the body below is cut at head.size() and would be
    // meaningless if the head differed.
    ASSERT_EQ(program.compare(0, head.size(), head), 0);
    // The 30 characters reach past the first define's newline, which shows the defines are joined
    // to the constants with no blank line.
    EXPECT_EQ(program.compare(0, 30, "#define FX_GENERIC_INERTIA 1\n#"), 0);
    // The guard functions call the built-ins themselves, which is why the head must stay outside
    // the rewrite.
    EXPECT_NE(rewriteSafeMath(shaders::safe_math), shaders::safe_math) << "the guards call the built-ins";

    const std::string body = program.substr(head.size());
    // The body must already be a fixed point of rewriteSafeMath.
    EXPECT_EQ(rewriteSafeMath(body), body) << "a built-in call is left in the body";

    const std::string library =
        rewriteSafeMath(std::string(shaders::picture_read) + std::string(shaders::common_library));
    EXPECT_NE(library, std::string(shaders::picture_read) + std::string(shaders::common_library))
        << "the library has calls to guard";
    // The guarded picture-read and common library texts come first in the body.
    EXPECT_EQ(body.compare(0, library.size(), library), 0);

    // After the library comes the prepared, guarded effect, then the guarded inertia_disc and
    // main_wrapper texts, with nothing else between or after.
    const std::string tail = "\nvoid fxMainKyv()\n{\n\tfragColor = vec4(fxPow(fxUV.x, 2.0));\n}\n" +
                             rewriteSafeMath(shaders::inertia_disc) + rewriteSafeMath(shaders::main_wrapper);
    EXPECT_EQ(body.substr(library.size()), tail);
    // A tiled draw interpolates differently from the full-screen quad: nothing may read i_uv.
    EXPECT_EQ(program.find("i_uv"), std::string::npos);
}

}  // namespace
}  // namespace fx
