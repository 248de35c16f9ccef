// A host for an effect object on the test's context: one input picture, and a framebuffer bound
// as a host binds it before each frame.
#pragma once

#include <memory>
#include <string>

#include "ffgl/plugin/plugin.h"
#include "player/host_gl.h"

namespace fx::gputest {

// Sets the parameter of that name; the test fails on an unknown name or a refused value.
void setParam(CFFGLPlugin& effect, const std::string& name, float value);

class EffectHost {
public:
    // The framebuffer is `margin` pixels larger than the input on every side, and the effect
    // draws into the input's size in its middle, so that a draw outside the viewport shows.
    explicit EffectHost(const player::Image& input, int margin = 0);

    const FFGLViewportStruct& viewport() const { return view; }
    // A new picture of the input's size, as a host uploads each frame of a clip.
    void replaceInput(const player::Image& picture);

    // One frame: the framebuffer cleared to magenta and bound, the viewport set, the input given.
    FFResult process(CFFGLPlugin& effect);
    // One frame that must succeed, and the whole framebuffer it leaves.
    player::Image render(CFFGLPlugin& effect);
    player::Image read() const { return output->read(); }

private:
    FFGLViewportStruct view;
    std::unique_ptr<player::HostTexture> input;
    std::unique_ptr<player::HostFramebuffer> output;
};

}  // namespace fx::gputest
