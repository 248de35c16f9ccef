// What the helper-field pass tests share: a context with the framework's quad, the mask field's
// programs, inputs uploaded as a host gives them, and targets read back as float images for the
// CPU models.
#pragma once

#include <memory>
#include <string>

#include "framework/fields/mask_field.h"
#include "framework/gpu/frame_input.h"
#include "framework/gpu/pass_scope.h"
#include "gpu_gl_fixture.h"
#include "player/host_gl.h"
#include "reference/field_model.h"
#include "support/pictures.h"

namespace fx::gltest {

using reference::Image;
using reference::RGBA;
using support::expectImagesNear;
using support::upload;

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

// The mask field's programs built, for its own tests and those of the fields drawn from it.
class MaskFieldTest : public FieldPassTest {
protected:
    // With motion, the mask pass draws the motion field beside the mask.
    explicit MaskFieldTest(bool withMotion = true) : withMotion_(withMotion) {}
    void SetUp() override {
        FieldPassTest::SetUp();
        ASSERT_TRUE(mask.buildMaskPrograms(withMotion_));
        ASSERT_TRUE(mask.buildSmoothingProgram());
    }
    MaskField mask;

private:
    const bool withMotion_;
};

// Premultiplied grey.
inline RGBA grey(float level, float alpha = 1.0f) { return {level * alpha, level * alpha, level * alpha, alpha}; }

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

// Half floats keep 11 significant bits: about 5e-4 of a value, a few times over along a chain.
constexpr float kHalfTolerance = 2e-3f;
// An RGBA8 target: one step of rounding, plus the model's own float error.
constexpr float kByteTolerance = 1.0f / 255.0f + 1e-4f;

}  // namespace fx::gltest
