/*
 * Checks on a real context that the scoped binding helpers undo exactly what they bind, and that
 * the screen quad covers the viewport with uv running from the bottom left. It also checks that a
 * FrameGuard with PassScope draws correctly whatever state a host left, and then hands that same
 * state back. Each test makes its own targets and GL objects, checks pixels through expectPixel,
 * and releases everything at its end.
 */
#include "gpu_gl_fixture.h"

#include <vector>

#include "framework/gpu/frame_guard.h"
#include "framework/gpu/pass_scope.h"

namespace fx::gputest {
namespace {

using ScopedBindingTest = GpuTest;

// The host's draw and read framebuffers are bound to different targets, so a revert that restored
// only one of them, or swapped them, would be caught.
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
        // EndScope restores the host's bindings at once. The binding made after it must survive
        // the destructor, which shows the restore happens only once.
        binding.EndScope();
        expectBound(hostDraw.framebuffer(), hostRead.framebuffer());
        glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer());
    }
    expectBound(pass.framebuffer(), pass.framebuffer());  // ended scopes restore only once

    bindHost();
    {
        // RB_CLEAR ends with both bindings at 0, whatever the host had bound before.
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
        // Unit 3 rather than 0 lets the later checks tell two things apart: whether the active
        // unit went back to 0, and whether the texture was unbound on the unit it was bound to.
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
    // Both units are checked. The texture was bound while unit 3 was active, so clearing unit 0
    // alone would leave it bound on unit 3.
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
    // A float target reads uv back without 8-bit rounding, which is why the tolerance can be 1e-5.
    ASSERT_TRUE(target.create(4, 4, TargetFormat::RGBA32F));
    ffglex::FFGLScreenQuad quad;
    ASSERT_TRUE(quad.Initialise());
    {
        ffglex::ScopedFBOBinding binding(target.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        glViewport(0, 0, 4, 4);
        ffglex::ScopedShaderBinding program(shader.GetGLID());
        quad.Draw();
        // Draw leaves the vertex array and buffer unbound even while the program and framebuffer
        // scopes are still open.
        EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING), 0);
        EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 0);
    }
    // Texel centres: uv = (x + 0.5) / 4 on both axes, row 0 at the bottom.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            expectPixel(target, x, y, {(x + 0.5f) / 4, (y + 0.5f) / 4, 0, 1}, 1e-5f);

    // A second Release must raise no GL error, which the check below verifies.
    quad.Release();
    quad.Release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    shader.FreeGLResources();
    target.release();
}

// A host may leave anything set: the frame's passes draw as if it had left the defaults, and the
// host gets back what it had, not the defaults.
TEST_F(ScopedBindingTest, TheFrameSetsWhatPassesRelyOnAndGivesTheHostItsOwnStateBack) {
    ffglex::FFGLShader shader;
    ASSERT_TRUE(shader.Compile(kVertex, solidFragment("vec4(0.25, 0.5, 0.75, 0.5)")));
    RenderTarget hostDraw, hostRead, target;
    for (RenderTarget* made : {&hostDraw, &hostRead, &target}) {
        ASSERT_TRUE(made->create(4, 4, TargetFormat::RGBA8));
        made->clear(1, 0, 0, 1);
    }
    ffglex::FFGLScreenQuad quad;
    ASSERT_TRUE(quad.Initialise());

    // Every piece of state set here is something a pass could trip over. The quad would be culled
    // because of the clockwise front face, the one-pixel scissor would miss most pixels, and the
    // colour mask would drop green and alpha.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostDraw.framebuffer());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, hostRead.framebuffer());
    glViewport(1, 1, 2, 3);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_DST_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // the quad's triangles face away
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    {
        const FrameGuard frame({true, true});
        // Every pixel matches the solid colour exactly. That can only happen if scissor, depth,
        // culling, the colour mask and the host's blending were all off for the pass.
        PassScope(shader, target).clear().draw(quad);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) expectPixel(target, x, y, {0.25f, 0.5f, 0.75f, 0.5f});
        // With ONE, ONE addition the colour doubles: 0.25 + 0.25 = 0.5, 0.5 + 0.5 = 1, 0.75 + 0.75
        // = 1.5, which clamps to 1 in RGBA8, and alpha 0.5 + 0.5 = 1.
        PassScope(shader, target).blend({{0, GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE}}).draw(quad);
        expectPixel(target, 3, 3, {0.5f, 1.0f, 1.0f, 1.0f});
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "a blending pass ends with blending off";
        // Draws to the host's framebuffer at the viewport the host set, (1, 1, 2, 3). Pixel (1, 3)
        // lies inside it and outside the host's scissor, so it takes the colour unblended, while
        // (0, 0) keeps its red clear.
        PassScope(shader, frame.viewport()).draw(quad);
    }
    expectPixel(hostDraw, 1, 3, {0.25f, 0.5f, 0.75f, 0.5f});
    expectPixel(hostDraw, 0, 0, {1, 0, 0, 1});

    // After the guard ends, the host's bindings, viewport, enables, blend equations and factors,
    // front face, colour mask and clear colour all read back as the host set them. The program and
    // texture unit come back as 0 and unit 0 because the host had left those at their defaults.
    EXPECT_EQ(glInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(hostDraw.framebuffer()));
    EXPECT_EQ(glInteger(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(hostRead.framebuffer()));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 1, 2, 3}));
    for (GLenum on : {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE, GL_PROGRAM_POINT_SIZE})
        EXPECT_TRUE(glIsEnabled(on)) << std::hex << on;
    const struct {
        GLenum name;
        GLint expected;
    } values[] = {{GL_BLEND_EQUATION_RGB, GL_FUNC_REVERSE_SUBTRACT}, {GL_BLEND_EQUATION_ALPHA, GL_MAX},
                  {GL_BLEND_SRC_RGB, GL_SRC_ALPHA},   {GL_BLEND_DST_RGB, GL_ONE},
                  {GL_BLEND_SRC_ALPHA, GL_ZERO},      {GL_BLEND_DST_ALPHA, GL_DST_ALPHA},
                  {GL_FRONT_FACE, GL_CW},             {GL_CURRENT_PROGRAM, 0},
                  {GL_ACTIVE_TEXTURE, GL_TEXTURE0}};
    for (const auto& value : values) EXPECT_EQ(glInteger(value.name), value.expected) << std::hex << value.name;
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<GLboolean>(mask, mask + 4), (std::vector<GLboolean>{GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE}));
    GLfloat clearColour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    EXPECT_EQ(std::vector<GLfloat>(clearColour, clearColour + 4), (std::vector<GLfloat>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    quad.Release();
    shader.FreeGLResources();
    hostDraw.release();
    hostRead.release();
    target.release();
}

}  // namespace
}  // namespace fx::gputest
