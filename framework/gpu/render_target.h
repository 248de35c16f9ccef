// An offscreen colour image with its framebuffer: what every pass draws into and samples.
#pragma once

#include <functional>
#include <initializer_list>

#include "ffgl/ex/gl.h"

namespace fx {

// The integer formats hold bits: read with texelFetch only, never filtered.
enum class TargetFormat { RGBA8, RGBA16F, RGBA32F, RGBA32UI };

// Move-only; the destructor frees the GL names (see ffgl/ex/context_objects.h), as release() does
// at once.
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(RenderTarget&& other) noexcept;
    RenderTarget& operator=(RenderTarget&& other) noexcept;

    // Single-level texture, linear filtering, clamp to edge, content undefined; what the target
    // held goes first. Fails at once if a side is empty or larger than the driver's largest
    // texture; a failure leaves it released.
    bool create(int width, int height, TargetFormat format);
    // Keeps the target when it already exists with this size and format, else remakes it;
    // false, leaving it released, when it cannot be made.
    bool ensure(int width, int height, TargetFormat format);
    void release();

    bool exists() const { return fbo != 0; }
    bool hasSize(int width, int height) const { return exists() && w == width && h == height; }
    GLuint framebuffer() const { return fbo; }
    GLuint texture() const { return colour; }
    int width() const { return w; }
    int height() const { return h; }
    TargetFormat format() const { return fmt; }

    // Fills the whole target; framebuffer, viewport and clear colour are put back afterwards.
    void clear(float r, float g, float b, float a) const;

private:
    int w = 0;
    int h = 0;
    TargetFormat fmt = TargetFormat::RGBA8;
    GLuint fbo = 0;
    GLuint colour = 0;
};

// A framebuffer through which one pass draws into several targets at once, as fragment outputs
// 0, 1, ... in the order given. It owns only the framebuffer: the targets are attached anew
// whenever they change. Move-only; the destructor frees the framebuffer.
class MultiOutputFramebuffer {
public:
    static constexpr int kMaxOutputs = 4;  // OpenGL 4.1 guarantees 8 draw buffers

    MultiOutputFramebuffer() = default;
    ~MultiOutputFramebuffer();
    MultiOutputFramebuffer(MultiOutputFramebuffer&& other) noexcept;
    MultiOutputFramebuffer& operator=(MultiOutputFramebuffer&& other) noexcept;

    // A new framebuffer, with nothing attached; what it held goes first.
    bool create();
    void release();
    bool exists() const { return fbo != 0; }

    // Outputs 0, 1, ... draw into these targets from now on. False, leaving nothing attached,
    // unless there are two to kMaxOutputs, all exist with one size and the framebuffer is
    // complete. Within a frame (FrameGuard): it leaves the framebuffer bound.
    bool attach(std::initializer_list<std::reference_wrapper<const RenderTarget>> targets);

    GLuint framebuffer() const { return fbo; }
    int width() const { return w; }
    int height() const { return h; }

private:
    void detach();

    GLuint fbo = 0;
    int w = 0;
    int h = 0;
};

// Two targets of one size: a temporal pass reads current(), writes other(), then flips.
class PingPongPair {
public:
    // (Re)makes both members; on failure neither exists. The index is kept.
    bool create(int width, int height, TargetFormat format);
    void release();
    bool exists() const { return members[0].exists() && members[1].exists(); }
    bool hasSize(int width, int height) const {
        return members[0].hasSize(width, height) && members[1].hasSize(width, height);
    }

    void clear(float r, float g, float b, float a) const {
        members[0].clear(r, g, b, a);
        members[1].clear(r, g, b, a);
    }

    RenderTarget& current() { return members[index]; }
    RenderTarget& other() { return members[1 - index]; }
    void flip() { index = 1 - index; }

private:
    RenderTarget members[2];
    int index = 0;
};

}  // namespace fx
