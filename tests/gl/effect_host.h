// A host for an effect object on the test's context: one input picture, and a framebuffer bound
// as a host binds it before each frame.
#pragma once

#include <cstddef>
#include <functional>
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

// What the poster's GL initialisation builds over a viewport smaller than a tile: the main
// program, its variant for the starting parameters and the twelve framework programs (all but
// the debris programs).
constexpr std::size_t kStartingPrograms = 14;

// A driver that compiles in the background (Zink) finishes a build started at GL initialisation
// or by a change while frames go on, and each frame asks whether it is done: a test draws frames
// until what it waits for holds (`draw(n)` draws frame n), at most this many, and never sleeps.
constexpr int kPollFrames = 2000;
bool drawUntil(const std::function<bool()>& done, const std::function<void(int frame)>& draw);
// The same with frames of `effect` at host times 0, 1/30 s, ... on `host`.
bool drawUntil(const std::function<bool()>& done, EffectHost& host, CFFGLPlugin& effect);

}  // namespace fx::gputest
