// How the poster reaches the host's framebuffer: straight into the host viewport, or drawn at the
// working size and stretched over it; with host viewports that do not start at the origin and
// input textures larger than their picture.
#include "e2e/e2e_fixture.h"

namespace fx::e2e {
namespace {

using reference::Image;
using reference::InputTexture;
using reference::PosterParams;

// The scaled path as the model has it: the poster at the working size, stored in an RGBA8 target,
// stretched bilinearly over the viewport.
Image scaledModel(const Image& picture, int workingWidth, int workingHeight, int width, int height) {
    const Image working = reference::renderPoster(InputTexture(picture), PosterParams(), workingWidth, workingHeight);
    return reference::stretchBilinear(reference::quantizeRGBA8(working), width, height);
}

using RenderPath = EffectTest;

// 1920 x 1080 is far below the pixel count where "Auto" starts to scale.
TEST_F(RenderPath, AutoAtFullHDDrawsAsFull) {
    const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, 1920, 1080);
    ASSERT_NE(instance, nullptr);
    const Image picture = checker(32, 18, 4, 3);
    instance->setOption("Render_Scale", "Auto");
    const Image automatic = instance->render(picture);
    instance->setOption("Render_Scale", "Full");
    const Image full = instance->render(picture);
    expectImagesNear(automatic, full, 0.0f, "Auto against Full");
}

// Block edges fall on even texels of the input and on whole pixels of the working size, so every
// working-size tap reads equal texels and only the stretch filters between different colours.
struct ScaledCase {
    const char* scale;
    Image picture;
    int width, height;
    int workingWidth, workingHeight;
};

TEST_F(RenderPath, ScaledOptionsDrawTheWorkingSizeAndStretchIt) {
    const ScaledCase cases[] = {
        {"50%", checker(64, 48, 4, 4), 64, 48, 32, 24},
        // The working height is raised to the 16-pixel minimum.
        {"75%", checker(750, 16, 2, 1), 1000, 10, 750, 16},
    };
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(c.scale);
        const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, c.width, c.height);
        ASSERT_NE(instance, nullptr);
        instance->setOption("Render_Scale", c.scale);
        const Image expected = scaledModel(c.picture, c.workingWidth, c.workingHeight, c.width, c.height);
        expectImagesNear(instance->render(c.picture), expected, kTolerance, "against the stretched model");
    }
    // The model of the 50% case is far from the direct render, so the comparison above tells them apart.
    const Image direct = reference::renderPoster(InputTexture(cases[0].picture), PosterParams());
    EXPECT_GT(reference::compareImages(direct, scaledModel(cases[0].picture, 32, 24, 64, 48)).worst, 0.25f);
}

// One instance whose render scale changes from frame to frame: the held target follows the
// working size, and "Full" stops the stretch. The picture is the 75% working size, so that
// case reads texel centres; the others see its one step at fractions that ink fully or not at all.
TEST_F(RenderPath, RenderScaleChangesBetweenFrames) {
    const Image picture = checker(24, 18, 2, 1);
    const struct {
        const char* scale;
        Image expected;
    } frames[] = {
        {"50%", scaledModel(picture, 16, 16, 32, 24)},
        {"75%", scaledModel(picture, 24, 18, 32, 24)},
        {"Full", reference::renderPoster(InputTexture(picture), PosterParams(), 32, 24)},
        {"50%", scaledModel(picture, 16, 16, 32, 24)},
    };
    const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, 32, 24);
    ASSERT_NE(instance, nullptr);
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.scale);
        instance->setOption("Render_Scale", frame.scale);
        expectImagesNear(instance->render(picture), frame.expected, kTolerance, "against the model");
    }
}

// A host that draws into part of a larger framebuffer: the poster fills the viewport, and
// every pixel outside it keeps the host's clear colour.
TEST_F(RenderPath, ViewportAwayFromTheOrigin) {
    const struct {
        const char* scale;
        Image expected;
    } cases[] = {
        {"Full", reference::renderPoster(InputTexture(checker(32, 24, 2, 1)), PosterParams())},
        // 32 x 24 at 50% is 16 x 12, raised to 16 x 16.
        {"50%", scaledModel(checker(32, 24, 2, 1), 16, 16, 32, 24)},
    };
    const FFGLViewportStruct viewport = {8, 6, 32, 24};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, 48, 40, viewport);
        ASSERT_NE(instance, nullptr);
        instance->setOption("Render_Scale", c.scale);
        const std::unique_ptr<player::HostTexture> input = upload(checker(32, 24, 2, 1));
        ASSERT_TRUE(instance->process(input->description()));
        Image framebuffer = instance->framebufferImage();
        expectImagesNear(crop(framebuffer, 8, 6, 32, 24), c.expected, kTolerance, "inside the viewport");
        // Paint the viewport with the clear colour; then the whole framebuffer must be that colour.
        for (int y = 6; y < 30; ++y)
            for (int x = 8; x < 40; ++x) framebuffer.at(x, y) = kHostClear;
        expectImagesNear(framebuffer, Image(48, 40, kHostClear), 0.0f, "outside the viewport");
    }
}

// Hosts may hand over a texture larger than the picture, the picture in its lower-left part.
// The padding is loud and differs in luma from the picture's edge, so a tap that reached it
// would show as ink along the right and top edges.
TEST_F(RenderPath, TexturePaddingNeverShows) {
    const Image picture = checker(24, 16, 2, 1);
    Image texture(32, 32, {1, 0, 1, 1});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) texture.at(x, y) = picture.at(x, y);
    const std::unique_ptr<player::HostTexture> padded = upload(texture);
    FFGLTextureStruct description = padded->description();
    description.Width = 24;
    description.Height = 16;

    const std::unique_ptr<EffectInstance> instance = EffectInstance::create(*plugin, 24, 16);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->process(description));
    const Image expected = reference::renderPoster(InputTexture(picture), PosterParams());
    expectImagesNear(instance->viewportImage(), expected, kTolerance, "padded input against the bare picture");
}

}  // namespace
}  // namespace fx::e2e
