/*
 * Owns offscreen GL framebuffers and their colour textures. RenderTarget::create makes a texture
 * in the requested format, attaches it to its own framebuffer and checks completeness. Any failure
 * releases both names, so exists() is false afterwards. MultiOutputFramebuffer owns only a
 * framebuffer, and attach points its colour attachments at the textures of existing targets of one
 * size. PingPongPair creates and releases two targets together. While ffglex::DroppedNames is
 * active, the destructors make no GL call.
 */
#include "framework/gpu/render_target.h"

#include <string>
#include <utility>

#include "ffgl/ex/context_objects.h"
#include "ffgl/ex/host_log.h"
#include "ffgl/ex/scoped_bindings.h"

namespace fx {

namespace {

// What glTexImage2D needs to allocate the texture with no data, and the filter to sample it with.
struct FormatInfo {
    GLint internalFormat;
    GLenum uploadFormat;
    GLenum uploadType;
    GLint filter;
};

// RGBA8 and any value without a case fall to the default after the switch.
FormatInfo formatInfo(TargetFormat format) {
    switch (format) {
    case TargetFormat::RGBA16F:
        return {GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR};
    case TargetFormat::RGBA32F:
        return {GL_RGBA32F, GL_RGBA, GL_FLOAT, GL_LINEAR};
    // An integer texture with linear filtering is incomplete.
    case TargetFormat::RGBA32UI:
        return {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, GL_NEAREST};
    case TargetFormat::RGBA8:
        break;
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR};
}

// Used only in the log message for an incomplete framebuffer.
const char* formatName(TargetFormat format) {
    switch (format) {
    case TargetFormat::RGBA16F: return "RGBA16F";
    case TargetFormat::RGBA32F: return "RGBA32F";
    case TargetFormat::RGBA32UI: return "RGBA32UI";
    case TargetFormat::RGBA8: break;
    }
    return "RGBA8";
}

}  // namespace

RenderTarget::~RenderTarget() {
    if (!ffglex::DroppedNames::Active())
        release();
}

// The source keeps its format but owns no names afterwards, so its destructor deletes nothing.
RenderTarget::RenderTarget(RenderTarget&& other) noexcept
    : w(other.w), h(other.h), fmt(other.fmt), fbo(other.fbo), colour(other.colour) {
    other.fbo = 0;
    other.colour = 0;
    other.w = 0;
    other.h = 0;
}

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
    if (this != &other) {
        // Releasing first means the swap hands the source zero names and sizes, so nothing is
        // deleted twice.
        release();
        std::swap(w, other.w);
        std::swap(h, other.h);
        std::swap(fmt, other.fmt);
        std::swap(fbo, other.fbo);
        std::swap(colour, other.colour);
    }
    return *this;
}

bool RenderTarget::create(int width, int height, TargetFormat format) {
    // Released before any check, so every early false leaves the target empty.
    release();
    if (width <= 0 || height <= 0)
        return false;
    // A size the driver cannot make would leave GL_INVALID_VALUE pending for the host.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // With a largest texture of 16384, a 20000x100 request logs once and fails before any name is
    // made.
    if (width > largest || height > largest) {
        ffglex::LogOnce("the driver refused a " + std::to_string(width) + "x" + std::to_string(height) +
                        " target: its largest texture is " + std::to_string(largest));
        return false;
    }
    // Sizes are recorded before the names exist; every failure path below calls release, which
    // zeroes them again.
    w = width;
    h = height;
    fmt = format;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colour);
    // A zero name means the driver gave none.
    if (fbo == 0 || colour == 0) {
        release();
        return false;
    }

    const FormatInfo info = formatInfo(format);
    {
        ffglex::Scoped2DTextureBinding textureBinding(colour);
        glTexImage2D(GL_TEXTURE_2D, 0, info.internalFormat, width, height, 0, info.uploadFormat, info.uploadType,
                     nullptr);
        // Integer formats get GL_NEAREST from formatInfo, and the others get GL_LINEAR.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, info.filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, info.filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    GLenum status = 0;
    {
        ffglex::ScopedFBOBinding framebufferBinding(fbo, ffglex::ScopedFBOBinding::RB_REVERT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        // Checked while the framebuffer is still bound, since the status query reads the current
        // binding.
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ffglex::LogOnce("the driver cannot draw into a " + std::to_string(width) + "x" + std::to_string(height) + " " +
                        formatName(format) + " target");
        release();
        return false;
    }
    return true;
}

bool RenderTarget::ensure(int width, int height, TargetFormat format) {
    // An existing 640x480 RGBA8 target asked for 640x480 RGBA16F is remade and its content lost;
    // the same arguments keep it and its content.
    if (hasSize(width, height) && fmt == format)
        return true;
    return create(width, height, format);
}

// The format is left as it was; only names and sizes reset.
void RenderTarget::release() {
    if (fbo != 0)
        glDeleteFramebuffers(1, &fbo);
    if (colour != 0)
        glDeleteTextures(1, &colour);
    fbo = 0;
    colour = 0;
    w = 0;
    h = 0;
}

void RenderTarget::clear(float r, float g, float b, float a) const {
    // Does nothing on a target that was never made or was released.
    if (!exists())
        return;
    // Not glClear: the clear colour stays the host's.
    ffglex::ScopedFBOBinding framebufferBinding(fbo, ffglex::ScopedFBOBinding::RB_REVERT);
    const GLfloat colour[4] = {r, g, b, a};
    // Draw buffer 0 of a framebuffer object is colour attachment 0, the texture this target owns.
    glClearBufferfv(GL_COLOR, 0, colour);
}

MultiOutputFramebuffer::~MultiOutputFramebuffer() {
    if (!ffglex::DroppedNames::Active())
        release();
}

MultiOutputFramebuffer::MultiOutputFramebuffer(MultiOutputFramebuffer&& other) noexcept
    : fbo(other.fbo), w(other.w), h(other.h) {
    other.fbo = 0;
    other.w = 0;
    other.h = 0;
}

MultiOutputFramebuffer& MultiOutputFramebuffer::operator=(MultiOutputFramebuffer&& other) noexcept {
    if (this != &other) {
        release();
        std::swap(fbo, other.fbo);
        std::swap(w, other.w);
        std::swap(h, other.h);
    }
    return *this;
}

bool MultiOutputFramebuffer::create() {
    release();
    glGenFramebuffers(1, &fbo);
    return fbo != 0;
}

void MultiOutputFramebuffer::release() {
    if (fbo != 0)
        glDeleteFramebuffers(1, &fbo);
    fbo = 0;
    w = 0;
    h = 0;
}

bool MultiOutputFramebuffer::attach(std::initializer_list<std::reference_wrapper<const RenderTarget>> targets) {
    if (!exists())
        return false;
    // Fails with fewer than two or more than kMaxOutputs targets, or when any target is missing or
    // differs in size from the first.
    bool usable = targets.size() >= 2 && targets.size() <= kMaxOutputs;
    for (const RenderTarget& target : targets)
        usable = usable && target.exists() && target.width() == targets.begin()->get().width() &&
                 target.height() == targets.begin()->get().height();
    if (!usable) {
        detach();
        return false;
    }
    const RenderTarget& first = *targets.begin();
    GLenum status = 0;
    {
        // The draw buffers belong to the framebuffer: nothing to restore. The binding is the
        // frame's to give back, as it is after a pass.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        GLenum outputs[kMaxOutputs] = {};
        GLsizei count = 0;
        for (const RenderTarget& target : targets) {
            // Attachment i takes the i-th target, so fragment output i draws into it.
            outputs[count] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(count);
            glFramebufferTexture2D(GL_FRAMEBUFFER, outputs[count], GL_TEXTURE_2D, target.texture(), 0);
            ++count;
        }
        // Clears attachments left from an earlier, longer attach: going from four targets to two
        // empties attachments 2 and 3.
        for (GLsizei unused = count; unused < kMaxOutputs; ++unused)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(unused), GL_TEXTURE_2D,
                                   0, 0);
        // Maps fragment outputs 0 to count-1 onto those attachments; the framebuffer keeps this
        // mapping.
        glDrawBuffers(count, outputs);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        detach();
        return false;
    }
    // The size is set only on success; failures reach detach, which zeroes it.
    w = first.width();
    h = first.height();
    return true;
}

// Empties every attachment slot and zeroes the size, with the framebuffer bound only for these
// calls.
void MultiOutputFramebuffer::detach() {
    ffglex::ScopedFBOBinding framebufferBinding(fbo, ffglex::ScopedFBOBinding::RB_REVERT);
    for (int output = 0; output < kMaxOutputs; ++output)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(output), GL_TEXTURE_2D, 0, 0);
    w = 0;
    h = 0;
}

bool PingPongPair::create(int width, int height, TargetFormat format) {
    release();
    // If the second member fails after the first succeeded, the release below also frees the
    // first.
    if (members[0].create(width, height, format) && members[1].create(width, height, format))
        return true;
    release();
    return false;
}

void PingPongPair::release() {
    members[0].release();
    members[1].release();
}

}  // namespace fx
