// Sequences of host calls: frames without an input, a still input over several frames, a resize,
// and two instances sharing one context. The fixture checks the host contract after every call.
#include "e2e/e2e_fixture.h"

namespace fx::e2e {
namespace {

using reference::Image;
using reference::InputTexture;
using reference::PosterParams;

Image posterOf(const Image& picture, int width, int height) {
    return reference::renderPoster(InputTexture(picture), PosterParams(), width, height);
}

using HostSequence = EffectTest;

TEST_F(HostSequence, FrameWithoutInputFailsAndLeavesTheFramebuffer) {
    const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, 16, 12);
    ASSERT_NE(instance, nullptr);
    FFGLTextureStruct* missing[] = {nullptr};
    const struct {
        const char* what;
        uint32_t count;
        FFGLTextureStruct** inputs;
    } cases[] = {
        {"no input texture", 0, nullptr},
        {"a null entry", 1, missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(instance->process(c.count, c.inputs));
        expectImagesNear(instance->framebufferImage(), Image(16, 12, kHostClear), 0.0f, "the host's framebuffer");
    }
    // The failed frames changed nothing: the next proper frame is the poster.
    const Image picture = checker(16, 12, 2, 2);
    expectImagesNear(instance->render(picture), posterOf(picture, 16, 12), kTolerance, "the next frame");
}

// Defaults, including the body's inertia: a picture that does not move is not displaced.
TEST_F(HostSequence, StillInputGivesTheSameFrameEveryTime) {
    const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, 24, 16);
    ASSERT_NE(instance, nullptr);
    const Image picture = checker(24, 16, 3, 2);
    const std::unique_ptr<player::HostTexture> input = upload(picture);
    const Image expected = posterOf(picture, 24, 16);
    Image first;
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        instance->setTime(frame / 30.0);
        ASSERT_TRUE(instance->process(input->description()));
        const Image output = instance->viewportImage();
        if (frame == 1) {
            expectImagesNear(output, expected, kTolerance, "the first frame");
            first = output;
        } else {
            expectImagesNear(output, first, 0.0f, "against the first frame");
        }
    }
}

// A new viewport size, and with it a new aspect ratio: the poster follows it.
TEST_F(HostSequence, ResizeDrawsTheNewViewport) {
    const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, 40, 16, {0, 0, 20, 16});
    ASSERT_NE(instance, nullptr);
    const Image picture = checker(40, 16, 2, 1);
    expectImagesNear(instance->render(picture), posterOf(picture, 20, 16), kTolerance, "before the resize");
    ASSERT_TRUE(instance->resize({0, 0, 40, 16}));
    expectImagesNear(instance->render(picture), posterOf(picture, 40, 16), kTolerance, "after the resize");
}

// Instances share programs and pooled targets through the context; each keeps its own settings,
// and de-instantiating one leaves the other working.
TEST_F(HostSequence, TwoInstancesInOneContext) {
    std::unique_ptr<EffectInstance> first = EffectInstance::create(*plugin, 32, 24);
    const std::unique_ptr<EffectInstance> second = EffectInstance::create(*plugin, 32, 24);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setOption("Render_Scale", "50%");
    const Image picture = checker(32, 24, 2, 1);
    const Image scaled = reference::stretchBilinear(reference::quantizeRGBA8(posterOf(picture, 16, 16)), 32, 24);
    const Image direct = posterOf(picture, 32, 24);

    expectImagesNear(first->render(picture), scaled, kTolerance, "the first instance, at 50%");
    expectImagesNear(second->render(picture), direct, kTolerance, "the second instance, at full size");
    first.reset();
    expectImagesNear(second->render(picture), direct, kTolerance, "the second instance, alone");
}

}  // namespace
}  // namespace fx::e2e
