// What the helper-field pass tests share: a context with the framework's quad, inputs uploaded
// as a host gives them, and targets read back as float images for the CPU models.
#pragma once

#include <memory>
#include <string>

#include "framework/fields/field_pass.h"
#include "gpu_gl_fixture.h"
#include "player/host_gl.h"
#include "player/image_io.h"
#include "reference/field_model.h"

namespace fx::gltest {

using reference::Image;
using reference::RGBA;

class FieldPassTest : public gputest::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        ASSERT_TRUE(quad.Initialise());
    }
    void TearDown() override {
        quad.Release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    ffglex::FFGLScreenQuad quad;
};

// Premultiplied grey.
inline RGBA grey(float level, float alpha = 1.0f) { return {level * alpha, level * alpha, level * alpha, alpha}; }

// The picture (rows bottom first) as the host's RGBA8 input texture, allocated at least
// allocatedWidth x allocatedHeight.
inline std::unique_ptr<player::HostTexture> upload(const Image& picture, int allocatedWidth = 0,
                                                   int allocatedHeight = 0) {
    player::Image top(picture.width, picture.height);
    top.rgba = player::flippedRows(reference::toRGBA8(picture), picture.width, picture.height);
    return player::HostTexture::upload(top, allocatedWidth, allocatedHeight);
}

// The model's view of such an input: the picture in the lower left of the allocation.
inline reference::InputTexture allocatedInput(const Image& picture, int allocatedWidth, int allocatedHeight) {
    Image texels(allocatedWidth, allocatedHeight);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) texels.at(x, y) = picture.at(x, y);
    return reference::InputTexture(reference::quantizeRGBA8(texels), picture.width, picture.height);
}

inline FrameInput frameInput(const player::HostTexture& texture) {
    const FFGLTextureStruct& d = texture.description();
    return {d.Handle, static_cast<float>(d.Width) / static_cast<float>(d.HardwareWidth),
            static_cast<float>(d.Height) / static_cast<float>(d.HardwareHeight)};
}

// The whole target as floats, row 0 at the bottom.
inline Image readBack(const RenderTarget& target) {
    Image image(target.width(), target.height());
    ffglex::ScopedFBOBinding binding(target.framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
    glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_FLOAT, image.pixels.data());
    return image;
}

inline void expectImagesNear(const Image& actual, const Image& expected, float tolerance, const std::string& what) {
    const reference::ImageDifference difference = reference::compareImages(actual, expected);
    EXPECT_LE(difference.worst, tolerance) << what << ": " << difference;
}

// Half floats keep 11 significant bits: about 5e-4 of a value, a few times over along a chain.
constexpr float kHalfTolerance = 2e-3f;
// An RGBA8 target: one step of rounding, plus the model's own float error.
constexpr float kByteTolerance = 1.0f / 255.0f + 1e-4f;

}  // namespace fx::gltest
