// The host side of the end-to-end tests: one headless context and the built module for the whole
// test program, and effect instances driven exactly as a host drives them, with the host contract
// checked after every call that touches GL.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ffgl/abi.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/module_host.h"
#include "reference/poster_model.h"
#include "support/pictures.h"

namespace fx::e2e {

using support::expectImagesNear;
using support::toHostImage;
using support::toModelImage;
using support::upload;

reference::Image crop(const reference::Image& image, int x, int y, int width, int height);

// Opaque black and white blocks, `columns` x `rows` of them, black in the lower-left corner:
// sharp luma steps, and bands without hue, so only the ink and the filtering shape the output.
reference::Image checker(int width, int height, int columns, int rows);

// The colour a host clears its framebuffer to before every frame: loud, so untouched pixels show.
inline constexpr reference::RGBA kHostClear = {1.0f, 0.0f, 1.0f, 1.0f};

// Where no filter blends two different texels into a pixel (flat pictures, the source given
// back), only the RGBA8 rounding of the output separates the host's pixels from the model.
inline constexpr float kRoundingTolerance = 1.0f / 255.0f;

// Everywhere else: half a step for the RGBA8 rounding of the output, and one step for
// the sampler's 8-bit filter weights where the final stretch blends two far-apart colours. The
// test pictures keep the poster's own taps off sensitive blends: a black-white step inks fully
// even from a tap that reads it at a fifth, and scaled cases put block edges between taps.
inline constexpr float kTolerance = 1.5f / 255.0f;

// The context, the loaded and initialised module and what the host sees of it, shared by every
// test; nullptr with the reason when there is no GL context or no loadable module.
const player::ModuleHost* sharedModule(std::string& error);

// One instance of the effect and the host framebuffer it draws into. The host viewport may be a
// part of the framebuffer, as hosts that draw several layers into one target use it.
class EffectInstance {
public:
    // Reports a failure and returns nullptr when the plug-in refuses to instantiate.
    static std::unique_ptr<EffectInstance> create(const player::ModuleHost& plugin, int framebufferWidth,
                                                  int framebufferHeight, const FFGLViewportStruct& viewport);
    static std::unique_ptr<EffectInstance> create(const player::ModuleHost& plugin, int width, int height);
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // Parameters by name, as a user names them; the host index comes from the description.
    void set(const std::string& name, float value);
    void setOption(const std::string& name, const std::string& label);
    void setPoster(const reference::PosterParams& params);
    void setTime(double seconds);

    // One host frame: clear the framebuffer to kHostClear, bind it with the host viewport, process.
    bool process(const FFGLTextureStruct& input);
    bool process(uint32_t inputCount, FFGLTextureStruct** inputs);
    // FF_RESIZE to a new host viewport inside the same framebuffer.
    bool resize(const FFGLViewportStruct& viewport);
    // Processes one frame of `picture` (uploaded as an exact-size texture) and returns the viewport.
    reference::Image render(const reference::Image& picture);

    reference::Image framebufferImage() const;
    reference::Image viewportImage() const;
    const FFGLViewportStruct& viewport() const { return viewport_; }

private:
    EffectInstance(const player::ModuleHost& plugin, std::unique_ptr<player::HostFramebuffer> framebuffer,
                   const FFGLViewportStruct& viewport)
        : plugin_(plugin), framebuffer_(std::move(framebuffer)), viewport_(viewport) {}
    void bindAsHost() const;
    void expectHostContract(const std::string& call) const;
    uint32_t parameterIndex(const std::string& name) const;

    const player::ModuleHost& plugin_;
    std::unique_ptr<player::HostFramebuffer> framebuffer_;
    FFGLViewportStruct viewport_;
    FFInstanceID id_ = nullptr;
};


// Every e2e test starts here: a missing context or module fails the test with the reason.
class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        plugin = sharedModule(error);
        ASSERT_NE(plugin, nullptr) << error;
        ASSERT_TRUE(plugin->makeCurrent()) << "cannot make the shared GL context current";
    }

    const player::ModuleHost* plugin = nullptr;
};

}  // namespace fx::e2e
