// Preloaded into a host (LD_PRELOAD): every texture and buffer allocated without data gets noise
// instead of the zeros the software renderer hands out, and float texels get NaN and infinities
// among it, as a GPU driver's memory may hold anything. A module that reads a texel before it
// writes it draws something else with it. At exit it prints what it filled on standard error.
#include <EGL/egl.h>
#include <GL/glcorearb.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Proc = void (*)();

// Counters reported at exit; they are atomic, so increments from calls on different threads are
// each kept.
std::atomic<unsigned> texturesFilled{0}, buffersFilled{0}, unknownFormats{0};

// Asks the next eglGetProcAddress in the lookup order, not this file's own, so the wrappers reach
// the real entry points. dlsym on the following libraries is the fallback when EGL is absent or
// returns null.
Proc realProc(const char* name) {
    static const auto eglGetProc = reinterpret_cast<Proc (*)(const char*)>(dlsym(RTLD_NEXT, "eglGetProcAddress"));
    Proc proc = eglGetProc != nullptr ? eglGetProc(name) : nullptr;
    return proc != nullptr ? proc : reinterpret_cast<Proc>(dlsym(RTLD_NEXT, name));
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(realProc(name));
}

// xorshift64*: a fixed sequence, so a failing run can be repeated.
uint64_t nextRandom() {
    // Fixed seed, so each run of the same host sees the same noise in the same order of calls.
    static std::atomic<uint64_t> state{0x9E3779B97F4A7C15ull};
    uint64_t x = state.load();
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state.store(x);
    return x * 0x2545F4914F6CDD1Dull;
}

uint16_t halfNoise() {
    static const uint16_t special[] = {0x7E00, 0x7C00, 0xFC00, 0x7BFF};  // NaN, +inf, -inf, 65504
    const uint64_t r = nextRandom();
    // One draw in four (low two bits zero) is a special value picked by the next two bits.
    // Otherwise the 16 bits above bit 16 form any half pattern, NaNs included.
    return (r & 3) == 0 ? special[(r >> 2) & 3] : static_cast<uint16_t>(r >> 16);
}

float floatNoise() {
    static const float special[] = {__builtin_nanf(""), __builtin_inff(), -__builtin_inff(), 3.0e38f};
    const uint64_t r = nextRandom();
    if ((r & 3) == 0) return special[(r >> 2) & 3];
    // The bits above bit 16 modulo 8000 give 0 to 7999, so the value lies in [-4, 3.999]. For
    // example, 12345 gives 4345, then 4.345 - 4 = 0.345.
    return static_cast<float>(static_cast<int64_t>(r >> 16) % 8000) / 1000.0f - 4.0f;
}

// Bytes of `size` noise laid out as `type` elements: NaN and infinities among the floats.
std::vector<unsigned char> noise(std::size_t size, GLenum type) {
    std::vector<unsigned char> bytes(size);
    std::size_t i = 0;
    // Only float and half types get typed values. For example, 10 bytes of GL_FLOAT are two floats
    // followed by two random bytes, and other types are random bytes throughout.
    if (type == GL_FLOAT) {
        for (; i + 4 <= size; i += 4) {
            const float value = floatNoise();
            std::memcpy(&bytes[i], &value, 4);
        }
    } else if (type == GL_HALF_FLOAT) {
        for (; i + 2 <= size; i += 2) {
            const uint16_t value = halfNoise();
            std::memcpy(&bytes[i], &value, 2);
        }
    }
    for (; i < size; ++i) bytes[i] = static_cast<unsigned char>(nextRandom() >> 32);
    return bytes;
}

std::size_t components(GLenum format) {
    switch (format) {
        case GL_RG: case GL_RG_INTEGER: case GL_DEPTH_STENCIL: return 2;
        case GL_RGB: case GL_BGR: case GL_RGB_INTEGER: case GL_BGR_INTEGER: return 3;
        case GL_RGBA: case GL_BGRA: case GL_RGBA_INTEGER: case GL_BGRA_INTEGER: return 4;
        // Single-channel formats such as GL_RED and GL_DEPTH_COMPONENT, and any unlisted format,
        // count as one.
        default: return 1;
    }
}

// Bytes a pixel of `format` and `type` takes, 0 for a type this does not know.
std::size_t pixelBytes(GLenum format, GLenum type) {
    switch (type) {
        // Plain types scale by the channel count, so GL_RGB with GL_FLOAT is 12 bytes; the packed
        // types below hold a whole pixel whatever the format.
        case GL_UNSIGNED_BYTE: case GL_BYTE: return components(format);
        case GL_UNSIGNED_SHORT: case GL_SHORT: case GL_HALF_FLOAT: return 2 * components(format);
        case GL_UNSIGNED_INT: case GL_INT: case GL_FLOAT: return 4 * components(format);
        case GL_UNSIGNED_BYTE_3_3_2: case GL_UNSIGNED_BYTE_2_3_3_REV: return 1;
        case GL_UNSIGNED_SHORT_5_6_5: case GL_UNSIGNED_SHORT_5_6_5_REV: case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_4_4_4_4_REV: case GL_UNSIGNED_SHORT_5_5_5_1: case GL_UNSIGNED_SHORT_1_5_5_5_REV:
            return 2;
        case GL_UNSIGNED_INT_8_8_8_8: case GL_UNSIGNED_INT_8_8_8_8_REV: case GL_UNSIGNED_INT_10_10_10_2:
        case GL_UNSIGNED_INT_2_10_10_10_REV: case GL_UNSIGNED_INT_24_8: case GL_UNSIGNED_INT_10F_11F_11F_REV:
        case GL_UNSIGNED_INT_5_9_9_9_REV:
            return 4;
        case GL_FLOAT_32_UNSIGNED_INT_24_8_REV: return 8;
        // A result of 0 makes the callers leave the upload untouched and count it as unknown.
        default: return 0;
    }
}

// The upload format and type for the common sized formats that glTexStorage takes.
bool uploadFormatOf(GLenum internalFormat, GLenum& format, GLenum& type) {
    struct Row {
        GLenum internal, format, type;
    };
    // Each row pairs a storage format with a format and type that glTexSubImage accepts for it;
    // GL_R11F_G11F_B10F takes plain floats. An unlisted format returns false.
    static const Row rows[] = {
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE}, {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE}, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE}, {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_R16F, GL_RED, GL_HALF_FLOAT}, {GL_RG16F, GL_RG, GL_HALF_FLOAT}, {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT}, {GL_RG32F, GL_RG, GL_FLOAT}, {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT}, {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE}, {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
        {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT}, {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
        {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT}, {GL_R32I, GL_RED_INTEGER, GL_INT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
    };
    for (const Row& row : rows)
        if (row.internal == internalFormat) {
            format = row.format;
            type = row.type;
            return true;
        }
    return false;
}

// Tightly packed client memory for the fill; the host's unpack state comes back afterwards.
// Nothing is filled from a bound unpack buffer: there a null pointer is an offset into data.
class PlainUnpack {
public:
    // Saves all eight unpack settings, then sets alignment to 1 and the rest to 0, so rows are
    // read back to back. A 3-texel GL_RGB8 row is 9 bytes, where the default alignment of 4 would
    // read 12.
    PlainUnpack() {
        for (std::size_t i = 0; i < kCount; ++i) getIntegerv()(kNames[i], &saved[i]);
        for (std::size_t i = 0; i < kCount; ++i) pixelStorei()(kNames[i], kNames[i] == GL_UNPACK_ALIGNMENT ? 1 : 0);
    }
    // Restores the host's settings once the fill is done.
    ~PlainUnpack() {
        for (std::size_t i = 0; i < kCount; ++i) pixelStorei()(kNames[i], saved[i]);
    }
    PlainUnpack(const PlainUnpack&) = delete;
    PlainUnpack& operator=(const PlainUnpack&) = delete;

    // With a pixel unpack buffer bound, a null data pointer is offset 0 into it, so the fill is
    // skipped.
    static bool fromClientMemory() {
        GLint buffer = 0;
        getIntegerv()(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer);
        return buffer == 0;
    }

private:
    // Looked up through realProc on each call.
    static PFNGLGETINTEGERVPROC getIntegerv() { return real<PFNGLGETINTEGERVPROC>("glGetIntegerv"); }
    static PFNGLPIXELSTOREIPROC pixelStorei() { return real<PFNGLPIXELSTOREIPROC>("glPixelStorei"); }

    static constexpr std::size_t kCount = 8;
    // kCount must equal the number of names listed here.
    static constexpr GLenum kNames[kCount] = {GL_UNPACK_ALIGNMENT,   GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT,
                                              GL_UNPACK_SKIP_ROWS,   GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_IMAGES,
                                              GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST};
    GLint saved[kCount] = {};
};

// Each mip level halves, never below 1: width 64 gives 8 at level 3, and 1 at level 7, where the
// shift gives 0.
int levelSize(GLsizei size, GLint level) { return size >> level > 0 ? size >> level : 1; }

// Fills every level of the immutable texture just made at `target`, when it was made.
void fillStorage(GLenum target, GLsizei levels, GLenum internalFormat, GLsizei width, GLsizei height,
                 GLsizei depth, bool threeD) {
    // The fill goes ahead only if the storage call took effect: the texture is immutable and level
    // 0 has the requested width. For a cube map, level 0 is read from its +X face.
    GLint immutable = 0, madeWidth = 0;
    real<PFNGLGETTEXPARAMETERIVPROC>("glGetTexParameteriv")(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    const GLenum face = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
    real<PFNGLGETTEXLEVELPARAMETERIVPROC>("glGetTexLevelParameteriv")(face, 0, GL_TEXTURE_WIDTH, &madeWidth);
    if (!immutable || madeWidth != width) return;
    GLenum format = 0, type = 0;
    // A format with no known upload, or a bound unpack buffer, leaves the storage unfilled and
    // counted as unknown.
    if (!uploadFormatOf(internalFormat, format, type) || !PlainUnpack::fromClientMemory()) {
        ++unknownFormats;
        return;
    }
    PlainUnpack unpack;
    for (GLint level = 0; level < levels; ++level) {
        const GLsizei w = levelSize(width, level);
        // In a 1D array the height is the layer count, and in other arrays the depth is, so those
        // do not halve per level; depth halves only for GL_TEXTURE_3D.
        const GLsizei h = target == GL_TEXTURE_1D_ARRAY ? height : levelSize(height, level);
        const GLsizei d = target == GL_TEXTURE_3D ? levelSize(depth, level) : depth;
        const std::vector<unsigned char> bytes =
            noise(static_cast<std::size_t>(w) * h * (threeD ? d : 1) * pixelBytes(format, type), type);
        if (threeD) {
            real<PFNGLTEXSUBIMAGE3DPROC>("glTexSubImage3D")(target, level, 0, 0, 0, w, h, d, format, type, bytes.data());
        } else if (target == GL_TEXTURE_CUBE_MAP) {
            // The six faces take the same noise bytes.
            for (GLenum side = 0; side < 6; ++side)
                real<PFNGLTEXSUBIMAGE2DPROC>("glTexSubImage2D")(GL_TEXTURE_CUBE_MAP_POSITIVE_X + side, level, 0, 0, w, h,
                                                                format, type, bytes.data());
        } else {
            real<PFNGLTEXSUBIMAGE2DPROC>("glTexSubImage2D")(target, level, 0, 0, w, h, format, type, bytes.data());
        }
    }
    ++texturesFilled;
}

// Declared here because its table takes the addresses of the extern "C" wrappers defined below.
Proc wrapperFor(const char* name);

// Runs at unload; the counts show whether the host's uploads were filled or passed through.
__attribute__((destructor)) void report() {
    std::fprintf(stderr, "new-memory noise: %u textures and %u buffers filled, %u of unknown format left\n",
                 texturesFilled.load(), buffersFilled.load(), unknownFormats.load());
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void glTexImage2D(GLenum target, GLint level, GLint internalFormat,
                                                         GLsizei width, GLsizei height, GLint border, GLenum format,
                                                         GLenum type, const void* data) {
    // Resolved once, on the first call.
    static const auto realCall = real<PFNGLTEXIMAGE2DPROC>("glTexImage2D");
    const std::size_t bytes = pixelBytes(format, type);
    // Passes through untouched when the host gives data, a size is empty, an unpack buffer is
    // bound, or the format and type are unknown. Only a null upload of unknown layout counts as
    // unknown.
    if (data != nullptr || width <= 0 || height <= 0 || !PlainUnpack::fromClientMemory() || bytes == 0) {
        if (data == nullptr && bytes == 0) ++unknownFormats;
        realCall(target, level, internalFormat, width, height, border, format, type, data);
        return;
    }
    // The noise vector is a temporary that lives until the real call returns. PlainUnpack makes GL
    // read it as width * height * bytes tightly packed bytes.
    PlainUnpack unpack;
    realCall(target, level, internalFormat, width, height, border, format, type,
             noise(static_cast<std::size_t>(width) * height * bytes, type).data());
    ++texturesFilled;
}

__attribute__((visibility("default"))) void glTexImage3D(GLenum target, GLint level, GLint internalFormat,
                                                         GLsizei width, GLsizei height, GLsizei depth, GLint border,
                                                         GLenum format, GLenum type, const void* data) {
    static const auto realCall = real<PFNGLTEXIMAGE3DPROC>("glTexImage3D");
    const std::size_t bytes = pixelBytes(format, type);
    // The same rules as the 2D wrapper, with depth as a third size.
    if (data != nullptr || width <= 0 || height <= 0 || depth <= 0 || !PlainUnpack::fromClientMemory() ||
        bytes == 0) {
        if (data == nullptr && bytes == 0) ++unknownFormats;
        realCall(target, level, internalFormat, width, height, depth, border, format, type, data);
        return;
    }
    PlainUnpack unpack;
    realCall(target, level, internalFormat, width, height, depth, border, format, type,
             noise(static_cast<std::size_t>(width) * height * depth * bytes, type).data());
    ++texturesFilled;
}

__attribute__((visibility("default"))) void glTexStorage2D(GLenum target, GLsizei levels, GLenum internalFormat,
                                                           GLsizei width, GLsizei height) {
    // The real call comes first; fillStorage then checks that it made the texture before writing
    // every level.
    real<PFNGLTEXSTORAGE2DPROC>("glTexStorage2D")(target, levels, internalFormat, width, height);
    fillStorage(target, levels, internalFormat, width, height, 1, false);
}

__attribute__((visibility("default"))) void glTexStorage3D(GLenum target, GLsizei levels, GLenum internalFormat,
                                                           GLsizei width, GLsizei height, GLsizei depth) {
    real<PFNGLTEXSTORAGE3DPROC>("glTexStorage3D")(target, levels, internalFormat, width, height, depth);
    // threeD makes fillStorage upload with glTexSubImage3D, and only GL_TEXTURE_3D halves depth.
    fillStorage(target, levels, internalFormat, width, height, depth, true);
}

__attribute__((visibility("default"))) void glBufferData(GLenum target, GLsizeiptr size, const void* data,
                                                         GLenum usage) {
    static const auto realCall = real<PFNGLBUFFERDATAPROC>("glBufferData");
    // Only a null, non-empty buffer is filled, with noise of its exact size.
    if (data != nullptr || size <= 0) {
        realCall(target, size, data, usage);
        return;
    }
    // Filled as floats, so a buffer read as floats meets NaN and infinities; any bytes past the
    // last whole float are random.
    realCall(target, size, noise(static_cast<std::size_t>(size), GL_FLOAT).data(), usage);
    ++buffersFilled;
}

__attribute__((visibility("default"))) void glBufferStorage(GLenum target, GLsizeiptr size, const void* data,
                                                            GLbitfield flags) {
    static const auto realCall = real<PFNGLBUFFERSTORAGEPROC>("glBufferStorage");
    // The same rule as glBufferData; the flags pass through unchanged.
    if (data != nullptr || size <= 0) {
        realCall(target, size, data, flags);
        return;
    }
    realCall(target, size, noise(static_cast<std::size_t>(size), GL_FLOAT).data(), flags);
    ++buffersFilled;
}

// GLEW and the EGL loader ask for entry points by name: they get the wrappers too.
__attribute__((visibility("default"))) Proc glXGetProcAddressARB(const GLubyte* name) {
    static const auto realCall = reinterpret_cast<Proc (*)(const GLubyte*)>(dlsym(RTLD_NEXT, "glXGetProcAddressARB"));
    // A name with a wrapper gets the wrapper without asking the real loader; every other name goes
    // to the real loader.
    const Proc wrapper = wrapperFor(reinterpret_cast<const char*>(name));
    return wrapper != nullptr ? wrapper : realCall(name);
}

__attribute__((visibility("default"))) Proc glXGetProcAddress(const GLubyte* name) {
    return glXGetProcAddressARB(name);
}

__attribute__((visibility("default"))) Proc eglGetProcAddress(const char* name) {
    // Same as the GLX path; RTLD_NEXT reaches the real eglGetProcAddress, not this one.
    static const auto realCall = reinterpret_cast<Proc (*)(const char*)>(dlsym(RTLD_NEXT, "eglGetProcAddress"));
    const Proc wrapper = wrapperFor(name);
    return wrapper != nullptr ? wrapper : realCall(name);
}

}  // extern "C"

namespace {

Proc wrapperFor(const char* name) {
    struct Wrapper {
        const char* name;
        Proc proc;
    };
    // The six entry points this file wraps; any other name returns null, leaving the lookup to the
    // real loader.
    static const Wrapper wrappers[] = {
        {"glTexImage2D", reinterpret_cast<Proc>(&glTexImage2D)},
        {"glTexImage3D", reinterpret_cast<Proc>(&glTexImage3D)},
        {"glTexStorage2D", reinterpret_cast<Proc>(&glTexStorage2D)},
        {"glTexStorage3D", reinterpret_cast<Proc>(&glTexStorage3D)},
        {"glBufferData", reinterpret_cast<Proc>(&glBufferData)},
        {"glBufferStorage", reinterpret_cast<Proc>(&glBufferStorage)},
    };
    for (const Wrapper& wrapper : wrappers)
        if (std::strcmp(wrapper.name, name) == 0) return wrapper.proc;
    return nullptr;
}

}  // namespace
