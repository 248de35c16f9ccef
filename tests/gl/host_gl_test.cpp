// The host's texture and framebuffer keep PNG orientation: top row of the picture is the
// top of the GL image (its last row in memory).
#include <GL/glew.h>

#include "gpu_gl_fixture.h"
#include "player/host_gl.h"

#include <gtest/gtest.h>

using namespace fx::player;

namespace {

using HostGL = fx::gputest::GpuTest;

// 2 x 3 picture: each row one colour, top row red.
Image rowsPicture() {
    Image image(2, 3);
    // Row 0 is the picture's top (red); the last row has alpha 128, so the read-back below also
    // checks that alpha survives the upload.
    const uint8_t rows[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) std::copy(rows[y], rows[y] + 4, image.pixel(x, y));
    return image;
}

TEST_F(HostGL, TextureStoresTheTopRowLastAndFillsBottomLeftOfItsHardwareSize) {
    const Image picture = rowsPicture();
    // The picture is 2 x 3 but the texture is allocated 4 x 4; the picture fills the bottom-left,
    // and the rest is padding.
    const auto texture = HostTexture::upload(picture, 4, 4);
    const FFGLTextureStruct& d = texture->description();
    EXPECT_EQ(d.Width, 2u);
    EXPECT_EQ(d.Height, 3u);
    EXPECT_EQ(d.HardwareWidth, 4u);
    EXPECT_EQ(d.HardwareHeight, 4u);

    // glGetTexImage returns the whole 4 x 4 level, so the buffer holds 4 * 4 texels of 4 bytes
    // each: 64 bytes.
    std::vector<uint8_t> memory(4 * 4 * 4);
    glBindTexture(GL_TEXTURE_2D, d.Handle);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, memory.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Memory row 0 is GL's bottom row, and each row is 4 texels wide. Picture row 2 (blue) lands
    // at memory row 0 and picture row 0 (red) at memory row 2, leaving memory row 3 as padding.
    auto texel = [&](int x, int row) { return std::vector<uint8_t>(&memory[(row * 4 + x) * 4], &memory[(row * 4 + x) * 4 + 4]); };
    EXPECT_EQ(texel(1, 0), std::vector<uint8_t>({0, 0, 255, 128}));  // bottom picture row first
    EXPECT_EQ(texel(1, 2), std::vector<uint8_t>({255, 0, 0, 255}));  // top picture row
}

TEST_F(HostGL, FramebufferReadsBackTopRowFirst) {
    std::string error;
    const auto framebuffer = HostFramebuffer::create(3, 4, error);
    ASSERT_NE(framebuffer, nullptr) << error;
    // Clearing to transparent black first makes every row outside the scissored one read alpha 0.
    framebuffer->clear(0, 0, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 3, 1);  // GL's bottom row
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // GL's bottom row is the picture's last row, so the white row appears at y = 3 and the cleared
    // top appears at y = 0.
    const Image image = framebuffer->read();
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 4);
    EXPECT_EQ(image.pixel(2, 3)[0], 255);
    EXPECT_EQ(image.pixel(2, 0)[3], 0);
}

TEST_F(HostGL, CreatingAFramebufferKeepsTheBoundOne) {
    std::string error;
    const auto bound = HostFramebuffer::create(2, 2, error);
    ASSERT_NE(bound, nullptr) << error;
    bound->bind();
    const auto other = HostFramebuffer::create(8, 8, error);
    ASSERT_NE(other, nullptr) << error;
    // Both bindings are read, because creating the second framebuffer must leave each of them on
    // the one bound before.
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(GLuint(draw), bound->id());
    EXPECT_EQ(GLuint(read), bound->id());
}

}  // namespace
