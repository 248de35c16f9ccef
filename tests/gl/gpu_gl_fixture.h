// A fresh headless GL 4.1 core context per test, plus the few draw and read helpers the GPU
// object tests share.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "ffgl/ex/gl.h"
#include "ffgl/ex/program_registry.h"
#include "ffgl/ex/scoped_bindings.h"
#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/gpu/render_target.h"
#include "platform/platform.h"
#include "player/gl_context.h"

namespace fx::gputest {

// The null check uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
// functions returning void. Callers must test the result themselves, as SetUp and the
// second-context tests do.
inline std::unique_ptr<player::HeadlessGLContext> makeContext() {
    std::string error;
    auto context = player::HeadlessGLContext::create(error);
    EXPECT_NE(context, nullptr) << "no headless GL context: " << error;
    return context;
}

class GpuTest : public ::testing::Test {
protected:
    // A fatal failure here stops the test before its body runs. Test bodies issue GL calls
    // straight away without calling makeCurrent, so they depend on the context made here.
    void SetUp() override {
        context = makeContext();
        ASSERT_NE(context, nullptr);
    }

    std::unique_ptr<player::HeadlessGLContext> context;
};

// Pass-through vertex stage for the screen quad.
inline const std::string kVertex =
    "#version 410 core\n"
    "layout( location = 0 ) in vec4 vPosition;\n"
    "layout( location = 1 ) in vec2 vUV;\n"
    "out vec2 uv;\n"
    "void main() { gl_Position = vPosition; uv = vUV; }\n";

// `colour` is pasted into the source verbatim as a GLSL expression. A caller can therefore pass
// incomplete text, such as "vec4(1.0) +", to get a fragment stage that fails to compile.
inline std::string solidFragment(const char* colour) {
    return std::string("#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = ") + colour + "; }\n";
}

// Draws the full-screen quad with `program` over the whole target.
inline void drawQuad(const RenderTarget& target, GLuint program) {
    // The quad is initialised and released on every call, so no vertex objects outlive a single
    // draw.
    ffglex::FFGLScreenQuad quad;
    ASSERT_TRUE(quad.Initialise());
    {
        // RB_REVERT puts the previous framebuffer binding back at scope end. The viewport set just
        // below is not reset and stays at the target's size.
        ffglex::ScopedFBOBinding binding(target.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
        glViewport(0, 0, target.width(), target.height());
        ffglex::ScopedShaderBinding shader(program);
        quad.Draw();
    }
    quad.Release();
}

inline std::array<float, 4> readPixel(const RenderTarget& target, int x, int y) {
    std::array<float, 4> rgba{};
    ffglex::ScopedFBOBinding binding(target.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
    // Reading with GL_FLOAT gives normalised 0..1 values even from an RGBA8 target. Expected
    // colours are therefore written as 0..1.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, rgba.data());
    return rgba;
}

inline void expectPixel(const RenderTarget& target, int x, int y, std::array<float, 4> expected,
                        float tolerance = 1.0f / 255.0f) {
    // The default tolerance is one 8-bit step. For example, a stored 128/255 ≈ 0.502 passes
    // against an expected 0.5.
    const std::array<float, 4> actual = readPixel(target, x, y);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "pixel (" << x << ", " << y << ") channel " << c;
}

// The count covers only the registry entries of the context that is current now. Tests take it
// before and after, so a second context's entries never mix in.
inline std::size_t programsOnThisContext() {
    return ffglex::ProgramRegistry::Shared().EntryCount(ffglex::ContextTable::Shared().Current());
}

inline GLint glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace fx::gputest
