/*
 * These tests run FFGLShader against the shared program registry. Identical sources on one context
 * yield one GL program counted once, and it is deleted only when the last holder frees it.
 * Different sources, captured varyings or another context each get their own program. Each test
 * reads programsOnThisContext before and after, so every holder must call FreeGLResources to bring
 * the count back to its baseline. Failure tests capture stderr to check the one-line log format
 * and that failed or refused compiles leave no entry behind. Uniform tests compare FindUniform
 * with glGetUniformLocation across rebuilds and lookup orders.
 */
#include "gpu_gl_fixture.h"

#include <string>
#include <vector>


namespace fx::gputest {
namespace {

using ProgramTest = GpuTest;

// Freeing `first` only drops that holder. The shared name must stay valid and drawable through
// `second` until the second release.
TEST_F(ProgramTest, IdenticalSourcesOnOneContextShareOneProgramUntilTheLastRelease) {
    const std::string fragment = solidFragment("vec4(0.0, 1.0, 0.0, 1.0)");
    const std::size_t before = programsOnThisContext();
    ffglex::FFGLShader first, second;
    ASSERT_TRUE(first.Compile(kVertex, fragment));
    ASSERT_TRUE(second.Compile(kVertex, fragment));
    EXPECT_EQ(first.GetGLID(), second.GetGLID());
    EXPECT_EQ(programsOnThisContext(), before + 1);

    // The name is saved before any release, so glIsProgram can probe it after both holders have
    // let go.
    const GLuint program = second.GetGLID();
    first.FreeGLResources();
    EXPECT_FALSE(first.IsReady());
    ASSERT_TRUE(glIsProgram(program));
    RenderTarget target;
    ASSERT_TRUE(target.create(4, 4, TargetFormat::RGBA8));
    drawQuad(target, second.GetGLID());
    expectPixel(target, 2, 2, {0, 1, 0, 1});

    second.FreeGLResources();
    // Once the last holder frees it, the registry deletes the program and removes its entry.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_EQ(programsOnThisContext(), before);
    target.release();
}

// The four-argument Compile takes vertex, geometry, fragment and captured varyings. An empty
// string leaves that stage out.
TEST_F(ProgramTest, DifferentSourcesOrVaryingsGetTheirOwnProgram) {
    const std::string capturing =
        "#version 410 core\nout float captured;\nvoid main() { captured = 1.0; gl_Position = vec4(0.0); }\n";
    const std::string fragment = solidFragment("vec4(1.0)");
    ffglex::FFGLShader plain, otherFragment, withVaryings, vertexOnly;
    ASSERT_TRUE(plain.Compile(capturing, fragment));
    ASSERT_TRUE(otherFragment.Compile(capturing, solidFragment("vec4(0.5)")));
    ASSERT_TRUE(withVaryings.Compile(capturing, "", fragment, {"captured"}));
    ASSERT_TRUE(vertexOnly.Compile(capturing, "", "", {"captured"}));  // no fragment stage needed
    const GLuint programs[] = {plain.GetGLID(), otherFragment.GetGLID(), withVaryings.GetGLID(),
                               vertexOnly.GetGLID()};
    // All unordered pairs are compared: for four programs that is 6 checks, from (0,1) up to
    // (2,3).
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j)
            EXPECT_NE(programs[i], programs[j]) << i << " and " << j;
    for (ffglex::FFGLShader* shader : {&plain, &otherFragment, &withVaryings, &vertexOnly})
        shader->FreeGLResources();
}

TEST_F(ProgramTest, ContextsNeverShareAProgram) {
    const std::string fragment = solidFragment("vec4(1.0)");
    ffglex::FFGLShader onFirst, onSecond;
    ASSERT_TRUE(onFirst.Compile(kVertex, fragment));
    // The counts after this line are taken on the newly made context. That is why the body calls
    // makeCurrent on the fixture's context before touching `onFirst`, whose program belongs to it.
    auto second = makeContext();
    ASSERT_NE(second, nullptr);
    const std::size_t beforeSecond = programsOnThisContext();
    ASSERT_TRUE(onSecond.Compile(kVertex, fragment));
    EXPECT_EQ(programsOnThisContext(), beforeSecond + 1);  // compiled anew, not taken from the first context
    onSecond.FreeGLResources();
    EXPECT_EQ(programsOnThisContext(), beforeSecond);

    ASSERT_TRUE(context->makeCurrent());
    EXPECT_TRUE(glIsProgram(onFirst.GetGLID()));
    onFirst.FreeGLResources();
}

// The program is deleted behind the registry's back. Its entry remains, so the next compile of the
// same sources must notice the dead name and build a new program.
TEST_F(ProgramTest, EntryWhoseProgramWasDeletedElsewhereIsSkipped) {
    const std::string fragment = solidFragment("vec4(0.0, 0.0, 1.0, 1.0)");
    const std::size_t before = programsOnThisContext();
    ffglex::FFGLShader stale, fresh;
    ASSERT_TRUE(stale.Compile(kVertex, fragment));
    glDeleteProgram(stale.GetGLID());

    ASSERT_TRUE(fresh.Compile(kVertex, fragment));
    const GLuint program = fresh.GetGLID();
    EXPECT_TRUE(glIsProgram(program));
    // Two entries: the stale one, still counted, plus the one built for `fresh`.
    EXPECT_EQ(programsOnThisContext(), before + 2);

    // The driver may hand the deleted name out again: the stale holder must not take it along.
    stale.FreeGLResources();
    // Drawing with `program` after the stale holder's release shows that release did not delete
    // the live name.
    EXPECT_TRUE(glIsProgram(program));
    RenderTarget target;
    ASSERT_TRUE(target.create(2, 2, TargetFormat::RGBA8));
    drawQuad(target, program);
    expectPixel(target, 0, 0, {0, 0, 1, 1});

    fresh.FreeGLResources();
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_EQ(programsOnThisContext(), before);
    target.release();
}

// `prefix` must open the captured stderr. A nonzero `logLength` requires exactly that many log
// characters between the prefix and the final newline.
struct FailureCase {
    const char* name;
    std::string vertex, geometry, fragment;
    const char* prefix;
    std::size_t logLength;  // 0: whatever the driver says
};

TEST_F(ProgramTest, FailuresPrintOneLineWithTheStagePrefixAndLeaveNothing) {
    const std::string goodFragment = solidFragment("vec4(1.0)");
    const std::string geometry =
        "#version 410 core\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
        "void main() { undefinedCall(); }\n";
    // The function is declared but never defined. The fragment stage therefore compiles and the
    // failure only appears at link, which is still reported under the fragment prefix.
    const auto unresolved = [](const std::string& function) {
        return "#version 410 core\nout vec4 fragColor;\nvec4 " + function + "();\nvoid main() { fragColor = " +
               function + "(); }\n";
    };
    const FailureCase cases[] = {
        {"vertex", "#version 410 core\nvoid main() { gl_Position = oops; }\n", "", goodFragment,
         "Vertex Shader error: ", 0},
        {"geometry", kVertex, geometry, goodFragment, "Geometry Shader error: ", 0},
        {"fragment", kVertex, "", solidFragment("vec4(1.0) +"), "Fragment Shader error: ", 0},
        {"link", kVertex, "", unresolved("declaredOnly"), "Fragment Shader error: ", 0},
        // The link log is read into 1023 characters, terminator included.
        {"long link log", kVertex, "", unresolved(std::string(1500, 'f')), "Fragment Shader error: ", 1022},
    };
    const std::size_t before = programsOnThisContext();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ffglex::FFGLShader shader;
        // Stderr is captured per case, so each case's output is checked on its own.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(shader.Compile(c.vertex, c.geometry, c.fragment));
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(shader.IsReady());
        // rfind with position 0 can only match at the start, so this is a starts-with test.
        EXPECT_EQ(out.rfind(c.prefix, 0), 0u) << out;
        // Longer than prefix plus newline means at least one character of driver log followed the
        // prefix.
        EXPECT_GT(out.size(), std::string(c.prefix).size() + 1) << "no info log in: " << out;
        // The first newline must be the last character, so the whole report is a single line.
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "not one line: " << out;
        if (c.logLength != 0) {
            // Worked example: "Fragment Shader error: " is 23 characters, so the long-log case
            // expects 23 + 1022 + 1 = 1046 characters in all.
            EXPECT_EQ(out.size(), std::string(c.prefix).size() + c.logLength + 1);
        }
        // Every failed compile leaves the registry count at its starting value.
        EXPECT_EQ(programsOnThisContext(), before);
    }
}

// Both calls are refused without printing anything. The program from the first successful compile
// stays in place and is deleted only by FreeGLResources.
TEST_F(ProgramTest, RefusedInputKeepsTheBuiltProgram) {
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(kVertex, solidFragment("vec4(1.0)")));
    const GLuint program = shader.GetGLID();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(shader.Compile("", solidFragment("vec4(1.0)")));
    EXPECT_FALSE(shader.Compile(kVertex, ""));  // no fragment stage without captured varyings
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(shader.GetGLID(), program);
    shader.FreeGLResources();
    EXPECT_FALSE(glIsProgram(program));
}

// The same shader is compiled twice. The second source has no `aTint`, so a location remembered
// from the first build would write to the wrong uniform. Setting a missing name must raise no GL
// error.
TEST_F(ProgramTest, UniformsAreSetByNameAndRebuildsForgetOldLocations) {
    const std::string twoUniforms =
        "#version 410 core\nuniform vec4 aTint;\nuniform vec4 colour;\nout vec4 fragColor;\n"
        "void main() { fragColor = colour + aTint; }\n";
    const std::string oneUniform =
        "#version 410 core\nuniform vec4 colour;\nout vec4 fragColor;\nvoid main() { fragColor = colour; }\n";
    RenderTarget target;
    ASSERT_TRUE(target.create(2, 2, TargetFormat::RGBA8));
    ffglex::FFGLShader shader;
    for (const std::string* fragment : {&twoUniforms, &oneUniform}) {
        ASSERT_TRUE(shader.Compile(kVertex, *fragment));
        {
            // Set and FindUniform are called while the shader's program is bound.
            ffglex::ScopedShaderBinding binding(shader.GetGLID());
            EXPECT_EQ(shader.FindUniform("colour"), glGetUniformLocation(shader.GetGLID(), "colour"));
            shader.Set("aTint", 0.0f, 0.0f, 0.0f, 0.0f);
            shader.Set("colour", 1.0f, 0.0f, 1.0f, 1.0f);
            shader.Set("notInTheProgram", 1.0f);
            EXPECT_EQ(shader.FindUniform("notInTheProgram"), -1);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        drawQuad(target, shader.GetGLID());
        // colour + aTint = (1,0,1,1) + (0,0,0,0), so every pixel reads magenta.
        expectPixel(target, 1, 1, {1, 0, 1, 1});
    }
    shader.FreeGLResources();
    target.release();
}

TEST_F(ProgramTest, UniformLookupsInAnyOrderFindTheirOwnLocations) {
    const std::string fragment =
        "#version 410 core\nuniform vec4 aTint;\nuniform vec4 colour;\nuniform float gain;\nout vec4 fragColor;\n"
        "void main() { fragColor = gain * colour + aTint; }\n";
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(kVertex, fragment));
    const GLuint program = shader.GetGLID();
    // The same text at another address counts as the same uniform.
    const std::string gainElsewhere = "gain";
    // The orders cover repeats within a list, whole lists repeated, reordering, skipped names and
    // a name the program lacks.
    const std::vector<std::vector<const char*>> orders = {
        {"aTint", "colour", "gain"}, {"aTint", "colour", "gain"}, {"gain", "aTint"},
        {"colour", "colour", "aTint"}, {gainElsewhere.c_str(), "colour", "notInTheProgram", "aTint"}};
    for (const auto& order : orders)
        for (const char* name : order)
            EXPECT_EQ(shader.FindUniform(name), glGetUniformLocation(program, name)) << name;
    shader.FreeGLResources();
}

}  // namespace
}  // namespace fx::gputest
