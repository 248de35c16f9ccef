// The headless context is a real GL 4.1 core context, and two of them share nothing.
#include <GL/glew.h>

#include "gpu_gl_fixture.h"
#include "support/renderer_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fx::gputest::makeContext;

TEST(GLContext, IsOpenGL41Core) {
    const auto context = makeContext();
    ASSERT_NE(context, nullptr);
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 1);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION))).substr(0, 4), "4.10");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The suites run on a second rasteriser when GALLIUM_DRIVER names one.
TEST(GLContext, RunsOnTheSoftwareRendererTheEnvironmentNames) {
    const auto context = makeContext();
    ASSERT_NE(context, nullptr);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_NE(renderer.find(fx::support::selectedRendererName()), std::string::npos) << renderer;
}

TEST(GLContext, TwoContextsShareNoObjects) {
    const auto first = makeContext();
    ASSERT_NE(first, nullptr);
    const GLuint program = glCreateProgram();
    ASSERT_NE(program, 0u);
    ASSERT_TRUE(glIsProgram(program));

    const auto second = makeContext();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(glIsProgram(program)) << "the second context sees the first one's program";
    // Names restart per context, so the same number may name a new program here.
    const GLuint secondProgram = glCreateProgram();
    EXPECT_TRUE(glIsProgram(secondProgram));
    glDeleteProgram(secondProgram);

    ASSERT_TRUE(first->makeCurrent());
    EXPECT_TRUE(glIsProgram(program)) << "switching back lost the first context's program";
    glDeleteProgram(program);
}

TEST(GLContext, OutlivesAnotherContextBeingDestroyed) {
    const auto kept = makeContext();
    ASSERT_NE(kept, nullptr);
    const GLuint texture = [] {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glBindTexture(GL_TEXTURE_2D, 0);
        return name;
    }();
    makeContext();  // made current, then destroyed
    ASSERT_TRUE(kept->makeCurrent());
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteTextures(1, &texture);
}

}  // namespace
