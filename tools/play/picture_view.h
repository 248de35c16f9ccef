// Shows a picture in the window at its own aspect, letterboxed on a dark ground: the effect's
// framebuffer, or the input texture while the source is shown.
#pragma once

#include "ffgl/abi.h"

#include <cstdint>

namespace fx::tools {

class PictureView {
public:
    PictureView() = default;
    ~PictureView();  // with the window's context current
    PictureView(const PictureView&) = delete;
    PictureView& operator=(const PictureView&) = delete;

    // Draws the framebuffer `source` (width x height) into the window's framebuffer, on a dark
    // ground where it does not reach.
    void showFramebuffer(uint32_t source, int width, int height, int windowWidth, int windowHeight) const;
    // The same for a texture the host made.
    void showTexture(const FFGLTextureStruct& texture, int windowWidth, int windowHeight);

private:
    uint32_t textureReader_ = 0;  // a framebuffer the input texture is attached to for reading, made at first use
};

}  // namespace fx::tools
