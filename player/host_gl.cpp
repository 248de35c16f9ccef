/*
 * Wraps the GL calls behind the host's input textures, its own shader programs and its render
 * target. Textures come from makeTexture with linear filtering and edge clamping. Picture uploads
 * and framebuffer reads both go through flippedRows, since Image keeps the top row first and GL
 * the bottom row. The texture helpers leave texture 0 bound, and HostFramebuffer::create restores
 * the draw and read framebuffers it found. The destructors delete the GL names, so the owning
 * context must be current when an object is destroyed.
 */
#include "player/host_gl.h"

#include <GL/glew.h>

#include <algorithm>

namespace fx::player {
namespace {

// Storage is only allocated when pixels is null; the RGBA8 byte default is what picture textures
// and the framebuffer colour attachment use.
GLuint makeTexture(int width, int height, GLenum internalFormat = GL_RGBA8, GLenum type = GL_UNSIGNED_BYTE,
                   const void* pixels = nullptr) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The client data is always described as GL_RGBA, and type chooses between bytes and floats
    // for the same call.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, type, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Writes at offset 0,0, so a padded texture gets the picture in its bottom-left corner: a 4x3
// picture in an 8x8 texture fills texels 0..3 by 0..2, and the flip puts the picture's top row at
// texel row 2.
void writePicture(GLuint texture, const Image& premultiplied) {
    const std::vector<uint8_t> bottomUp = flippedRows(premultiplied.rgba, premultiplied.width, premultiplied.height);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, premultiplied.width, premultiplied.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    bottomUp.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Returns the shader even when compilation fails; that failure shows up as a failed link in
// linkHostProgram.
GLuint compileStage(GLenum stage, const char* text) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

uint32_t linkHostProgram(const char* vertexText, const char* fragmentText) {
    const GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexText);
    const GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentText);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders may be deleted at once; GL keeps them until the program itself is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return program;
    // On a failed link the program is deleted too, so a 0 result leaves no GL object behind.
    glDeleteProgram(program);
    return 0;
}

std::unique_ptr<HostTexture> HostTexture::upload(const Image& premultiplied, int hardwareWidth, int hardwareHeight) {
    const int width = premultiplied.width, height = premultiplied.height;
    // The hardware size is never smaller than the picture, and the 0 defaults mean the picture
    // size itself; a 640x360 picture with 1024x512 hardware gives a 1024x512 texture.
    const int fullWidth = std::max(width, hardwareWidth), fullHeight = std::max(height, hardwareHeight);
    const GLuint texture = makeTexture(fullWidth, fullHeight);
    writePicture(texture, premultiplied);
    // The first pair records the picture size and the second the allocated size, which differ only
    // when hardware padding was asked for.
    return std::unique_ptr<HostTexture>(new HostTexture(
        {static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(fullWidth),
         static_cast<uint32_t>(fullHeight), texture}));
}

std::unique_ptr<HostTexture> HostTexture::uploadFloat(int width, int height, const float* rgba,
                                                      uint32_t internalFormat) {
    // The floats go in unchanged with no row flip, so the caller must supply the bottom row first.
    const GLuint texture = makeTexture(width, height, internalFormat, GL_FLOAT, rgba);
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    return std::unique_ptr<HostTexture>(new HostTexture({w, h, w, h, texture}));
}

HostTexture::~HostTexture() { glDeleteTextures(1, &description_.Handle); }

// Compared against the picture size, not the allocated size; on a mismatch the texture keeps its
// old contents.
bool HostTexture::replace(const Image& premultiplied) {
    if (premultiplied.width != int(description_.Width) || premultiplied.height != int(description_.Height))
        return false;
    writePicture(description_.Handle, premultiplied);
    return true;
}

std::unique_ptr<HostFramebuffer> HostFramebuffer::create(int width, int height, std::string& error) {
    GLint previousDraw = 0, previousRead = 0;
    // Saved so that create leaves the caller's framebuffer bindings as it found them, whether or
    // not the framebuffer completes.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    const GLuint colour = makeTexture(width, height);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // The owner exists before the completeness check, so returning nullptr on failure drops it,
    // and its destructor deletes both GL names.
    std::unique_ptr<HostFramebuffer> result(new HostFramebuffer(width, height, framebuffer, colour));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    if (!complete) {
        error = "cannot make a complete " + std::to_string(width) + "x" + std::to_string(height) + " RGBA8 framebuffer";
        return nullptr;
    }
    return result;
}

HostFramebuffer::~HostFramebuffer() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &colour_);
}

FFGLViewportStruct HostFramebuffer::viewport() const {
    return {0, 0, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_)};
}

void HostFramebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

void HostFramebuffer::clear(float r, float g, float b, float a) const {
    bind();
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Reads the whole framebuffer as tightly packed RGBA bytes, which GL returns bottom row first,
// hence the flip into the image.
Image HostFramebuffer::read() const {
    bind();
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width_) * height_ * 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    Image image(width_, height_);
    image.rgba = flippedRows(bottomUp, width_, height_);
    return image;
}

}  // namespace fx::player
