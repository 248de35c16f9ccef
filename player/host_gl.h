// The host's own GL objects: the input texture it hands to a plug-in and the framebuffer
// it renders into. Each owns its GL names; make the context current before any call.
#pragma once

#include "ffgl/abi.h"
#include "player/image_io.h"

#include <memory>
#include <string>

namespace fx::player {

// An RGBA8 texture holding a premultiplied picture. The hardware size may exceed the picture,
// which then fills the bottom-left part, as some hosts hand textures over.
class HostTexture {
public:
    static std::unique_ptr<HostTexture> upload(const Image& premultiplied, int hardwareWidth = 0, int hardwareHeight = 0);
    // A float texture (internalFormat GL_RGBA16F or GL_RGBA32F) of width x height RGBA floats,
    // rows in GL's order, as hosts that mix in float hand their pictures over.
    static std::unique_ptr<HostTexture> uploadFloat(int width, int height, const float* rgba, uint32_t internalFormat);
    ~HostTexture();
    HostTexture(const HostTexture&) = delete;
    HostTexture& operator=(const HostTexture&) = delete;

    const FFGLTextureStruct& description() const { return description_; }
    // A new picture of the same size, as a host uploads each frame of a clip into one texture.
    bool replace(const Image& premultiplied);

private:
    explicit HostTexture(const FFGLTextureStruct& description) : description_(description) {}
    FFGLTextureStruct description_;
};

// A program of the host's own, from a vertex and a fragment stage; 0, leaving nothing behind,
// when it does not compile and link.
uint32_t linkHostProgram(const char* vertexText, const char* fragmentText);

// An FBO with an RGBA8 colour texture, the target of PROCESS_OPENGL.
class HostFramebuffer {
public:
    // Returns nullptr and fills `error` when the driver cannot complete the framebuffer.
    static std::unique_ptr<HostFramebuffer> create(int width, int height, std::string& error);
    ~HostFramebuffer();
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    uint32_t id() const { return framebuffer_; }
    FFGLViewportStruct viewport() const;
    // Binds it for drawing and reading and sets the viewport to all of it, as a host does before a frame.
    void bind() const;
    void clear(float r, float g, float b, float a) const;
    // The premultiplied pixels, top row first.
    Image read() const;

private:
    HostFramebuffer(int width, int height, uint32_t framebuffer, uint32_t colour)
        : width_(width), height_(height), framebuffer_(framebuffer), colour_(colour) {}
    int width_, height_;
    uint32_t framebuffer_;
    uint32_t colour_;
};

}  // namespace fx::player
