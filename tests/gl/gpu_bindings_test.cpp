#include "gpu_gl_fixture.h"

namespace fx::gputest {
namespace {

using ScopedBindingTest = GpuTest;

TEST_F(ScopedBindingTest, FramebufferRevertRestoresDrawAndReadClearUnbinds) {
    RenderTarget hostDraw, hostRead, pass;
    ASSERT_TRUE(hostDraw.create(2, 2, TargetFormat::RGBA8));
    ASSERT_TRUE(hostRead.create(2, 2, TargetFormat::RGBA8));
    ASSERT_TRUE(pass.create(2, 2, TargetFormat::RGBA8));
    const auto bindHost = [&] {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostDraw.framebuffer());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, hostRead.framebuffer());
    };
    const auto expectBound = [](GLuint draw, GLuint read) {
        EXPECT_EQ(glInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(draw));
        EXPECT_EQ(glInteger(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(read));
    };

    bindHost();
    {
        ffglex::ScopedFBOBinding binding(pass.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        expectBound(pass.framebuffer(), pass.framebuffer());
    }
    expectBound(hostDraw.framebuffer(), hostRead.framebuffer());

    {
        ffglex::ScopedFBOBinding binding(pass.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        binding.EndScope();
        expectBound(hostDraw.framebuffer(), hostRead.framebuffer());
        glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer());
    }
    expectBound(pass.framebuffer(), pass.framebuffer());  // ended scopes restore only once

    bindHost();
    {
        ffglex::ScopedFBOBinding binding(pass.framebuffer(), ffglex::ScopedFBOBinding::RB_CLEAR);
    }
    expectBound(0, 0);

    hostDraw.release();
    hostRead.release();
    pass.release();
}

TEST_F(ScopedBindingTest, OtherBindingsEndUnbound) {
    GLuint texture = 0, buffer = 0, vao = 0;
    glGenTextures(1, &texture);
    glGenBuffers(1, &buffer);
    glGenVertexArrays(1, &vao);
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(kVertex, solidFragment("vec4(1.0)")));
    {
        ffglex::ScopedShaderBinding program(shader.GetGLID());
        ffglex::ScopedSamplerActivation unit(3);
        ffglex::Scoped2DTextureBinding textureBinding(texture);
        ffglex::ScopedVAOBinding vaoBinding(vao);
        ffglex::ScopedVBOBinding bufferBinding(buffer);
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(shader.GetGLID()));
        EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
        EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vao));
        EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffer));
    }
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    for (GLuint unit : {0u, 3u}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 0);

    shader.FreeGLResources();
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(ScopedBindingTest, ScreenQuadCoversTheViewportWithUVFromTheBottomLeft) {
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(kVertex, "#version 410 core\nin vec2 uv;\nout vec4 fragColor;\n"
                                        "void main() { fragColor = vec4(uv, 0.0, 1.0); }\n"));
    RenderTarget target;
    ASSERT_TRUE(target.create(4, 4, TargetFormat::RGBA32F));
    ffglex::FFGLScreenQuad quad;
    ASSERT_TRUE(quad.Initialise());
    {
        ffglex::ScopedFBOBinding binding(target.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        glViewport(0, 0, 4, 4);
        ffglex::ScopedShaderBinding program(shader.GetGLID());
        quad.Draw();
        EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), 0);
        EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 0);
    }
    // Texel centres: uv = (x + 0.5) / 4 on both axes, row 0 at the bottom.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            expectPixel(target, x, y, {(x + 0.5f) / 4, (y + 0.5f) / 4, 0, 1}, 1e-5f);

    quad.Release();
    quad.Release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    shader.FreeGLResources();
    target.release();
}

}  // namespace
}  // namespace fx::gputest
