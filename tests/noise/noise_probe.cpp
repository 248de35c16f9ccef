// Run with the new-memory noise interposer preloaded: a texture made without data, as the module
// makes its targets, must read back something other than the software renderer's zeros. Without
// this, a renders-are-identical check would pass just as well with an interposer that never got
// in between (a loader that bypassed it, a wrapper never handed out).
#include <GL/glew.h>

#include <cstdio>
#include <vector>

#include "player/gl_context.h"

namespace {

// Non-zero bytes of an 8 x 8 texture of `internalFormat` made without data (by glTexStorage2D when
// `storage`, else glTexImage2D), read back as RGBA8.
int nonZeroBytes(GLenum internalFormat, bool storage) {
    constexpr int kSide = 8;
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (storage) glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, kSide, kSide);
    else glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<unsigned char> pixels(kSide * kSide * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    int count = 0;
    for (unsigned char byte : pixels) count += byte != 0;
    return count;
}

}  // namespace

int main() {
    std::string error;
    const std::unique_ptr<fx::player::HeadlessGLContext> context = fx::player::HeadlessGLContext::create(error);
    if (!context) {
        std::fprintf(stderr, "noise probe: %s\n", error.c_str());
        return 2;
    }
    const int image = nonZeroBytes(GL_RGBA8, false), storage = nonZeroBytes(GL_RGBA16F, true);
    std::printf("noise probe: %d and %d of 256 bytes non-zero (glTexImage2D RGBA8, glTexStorage2D RGBA16F)\n", image,
                storage);
    return image > 0 && storage > 0 && glGetError() == GL_NO_ERROR ? 0 : 1;
}
