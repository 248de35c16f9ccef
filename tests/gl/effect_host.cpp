/*
 * Drives an effect object the way a host does. EffectHost uploads one picture as the input texture
 * and makes a framebuffer `margin` pixels larger on every side. Each frame, process clears that
 * framebuffer, sets the viewport to the input's rectangle inside the margin, and passes both to
 * Process. render requires success and then reads the whole framebuffer back. drawUntil keeps
 * drawing frames until a condition holds, up to kPollFrames.
 */
#include "effect_host.h"

#include <gtest/gtest.h>

#include "ffgl/ex/gl.h"

namespace fx::gputest {

void setParam(CFFGLPlugin& effect, const std::string& name, float value) {
    for (unsigned i = 0; i < effect.GetNumParams(); ++i)
        if (effect.GetParamInfo(i)->name == name) {
            ASSERT_EQ(effect.SetFloatParameter(i, value), FF_SUCCESS) << name;
            return;
        }
    FAIL() << "no parameter " << name;
}

bool drawUntil(const std::function<bool()>& done, const std::function<void(int frame)>& draw) {
    // done() is checked before each frame, so a condition that already holds draws nothing. The
    // final call reports whether it held after the last frame; it is false if it was still unmet
    // after 2000 frames.
    for (int frame = 0; frame < kPollFrames && !done(); ++frame) draw(frame);
    return done();
}

bool drawUntil(const std::function<bool()>& done, EffectHost& host, CFFGLPlugin& effect) {
    return drawUntil(done, [&](int frame) {
        // Frame n runs at n/30 s, so frame 3 is at 0.1 s.
        effect.SetTime(frame / 30.0);
        host.render(effect);
    });
}

// The viewport sits `margin` pixels in from the lower left. For example, margin 4 around a 32 x 18
// input gives a viewport of (4, 4, 32, 18) inside a 40 x 26 framebuffer.
EffectHost::EffectHost(const player::Image& picture, int margin)
    : view{static_cast<uint32_t>(margin), static_cast<uint32_t>(margin), static_cast<uint32_t>(picture.width),
           static_cast<uint32_t>(picture.height)} {
    input = player::HostTexture::upload(picture);
    std::string error;
    output = player::HostFramebuffer::create(picture.width + 2 * margin, picture.height + 2 * margin, error);
    EXPECT_NE(output, nullptr) << error;
}

void EffectHost::replaceInput(const player::Image& picture) { EXPECT_TRUE(input->replace(picture)); }

FFResult EffectHost::process(CFFGLPlugin& effect) {
    output->clear(1, 0, 1, 1);
    glViewport(static_cast<GLint>(view.x), static_cast<GLint>(view.y), static_cast<GLsizei>(view.width),
               static_cast<GLsizei>(view.height));
    FFGLTextureStruct texture = input->description();
    FFGLTextureStruct* inputs[] = {&texture};
    ProcessOpenGLStruct frame{1, inputs, output->id()};
    return effect.Process(frame);
}

player::Image EffectHost::render(CFFGLPlugin& effect) {
    EXPECT_EQ(process(effect), FF_SUCCESS);
    return read();
}

}  // namespace fx::gputest
