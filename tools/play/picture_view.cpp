/*
 * Copies a picture into the window's default framebuffer, scaled to fit while keeping its aspect
 * and centred, with a dark clear filling the bars beside it. showFramebuffer computes the scale
 * and blits. showTexture attaches a host texture to its own reusable read framebuffer, blits
 * through showFramebuffer, then detaches the texture again before returning.
 */
#include "tools/play/picture_view.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace fx::tools {

PictureView::~PictureView() {
    if (textureReader_) glDeleteFramebuffers(1, &textureReader_);
}

void PictureView::showFramebuffer(uint32_t source, int width, int height, int windowWidth, int windowHeight) const {
    // The smaller ratio makes the picture fit both ways. 1280x720 into a 1000x700 window gives
    // min(0.78125, 0.972) = 0.78125, so 1000x563 drawn at bottom (700-563)/2 = 68.
    const double scale = std::min(double(windowWidth) / width, double(windowHeight) / height);
    const int shownWidth = static_cast<int>(std::lround(width * scale));
    const int shownHeight = static_cast<int>(std::lround(height * scale));
    // Integer halving puts an odd leftover pixel on the right or top bar.
    const int left = (windowWidth - shownWidth) / 2, bottom = (windowHeight - shownHeight) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only the bars beside the picture need the ground: the picture covers the rest.
    if (shownWidth < windowWidth || shownHeight < windowHeight) {
        glClearColor(0.06f, 0.06f, 0.07f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    // At its own size a plain copy: filtering would give the same pixels at more cost.
    const bool ownSize = shownWidth == width && shownHeight == height;
    glBlitFramebuffer(0, 0, width, height, left, bottom, left + shownWidth, bottom + shownHeight, GL_COLOR_BUFFER_BIT,
                      ownSize ? GL_NEAREST : GL_LINEAR);
    // Unbinds both the read and the draw target, leaving the default framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PictureView::showTexture(const FFGLTextureStruct& texture, int windowWidth, int windowHeight) {
    // The reader framebuffer is made once here and deleted in the destructor.
    if (!textureReader_) glGenFramebuffers(1, &textureReader_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, textureReader_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.Handle, 0);
    showFramebuffer(textureReader_, static_cast<int>(texture.Width), static_cast<int>(texture.Height), windowWidth,
                    windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, textureReader_);
    // The texture is detached, so the reader keeps no attachment between calls.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace fx::tools
