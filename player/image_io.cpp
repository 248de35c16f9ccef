/*
 * Reads and writes PNG files through stb_image and stb_image_write on memory buffers, while all
 * file access goes through std::filesystem paths. Also provides the pixel steps between the file
 * form and the GL form: scaling into a frame, alpha premultiplication and its inverse, and row
 * flipping. Failures are reported through the caller's error string, and openFailure takes the
 * system reason from errno. Every Image here has four channels, because readPng asks stb for RGBA
 * whatever the file holds.
 */
#include "player/image_io.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace fx::player {
namespace {

// Files are opened through std::filesystem so UTF-8 names work on Windows too.
std::filesystem::path filePath(const std::string& path) { return std::filesystem::u8path(path); }

// The sink for stbi_write_png_to_func: each chunk the encoder emits is appended to the vector
// passed in as context.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The whole file, or its first `limit` bytes.
bool readBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
               std::optional<size_t> limit = std::nullopt) {
    // Cleared first so that openFailure reports only an error raised by this open, or its generic
    // reason when none was set.
    errno = 0;
    std::ifstream file(filePath(path), std::ios::binary);
    if (!file) {
        error = openFailure(path);
        return false;
    }
    if (!limit) {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return true;
    }
    // Reads at most limit bytes, and gcount trims the buffer when the file is shorter; a 20-byte
    // file leaves 20 bytes.
    bytes.resize(*limit);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(*limit));
    bytes.resize(static_cast<size_t>(file.gcount()));
    return true;
}

}  // namespace

std::string openFailure(const std::string& path) {
    return "cannot read '" + path + "': " + (errno ? std::strerror(errno) : "it does not open");
}

bool readPngSize(const std::string& path, int& width, int& height, std::string& error) {
    // The signature and the header chunk come first.
    std::vector<uint8_t> bytes;
    // 64 bytes cover the 8-byte signature and the 25-byte header chunk with width and height, so a
    // large file is never read whole.
    if (!readBytes(path, bytes, error, 64)) return false;
    int channels = 0;
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) return true;
    error = "'" + path + "' is not a readable PNG (" + stbi_failure_reason() + ")";
    return false;
}

bool readPng(const std::string& path, Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes, error)) return false;
    int width = 0, height = 0, channels = 0;
    // The final 4 forces RGBA output, so grey or RGB files come back with four channels; channels
    // receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        error = "'" + path + "' is not a readable PNG (" + stbi_failure_reason() + ")";
        return false;
    }
    image = Image(width, height);
    // stb's buffer holds exactly width*height*4 bytes, the same size as image.rgba.
    std::copy(pixels, pixels + image.rgba.size(), image.rgba.begin());
    stbi_image_free(pixels);
    return true;
}

bool writePng(const std::string& path, const Image& image, std::string& error) {
    std::vector<uint8_t> encoded;
    // Empty images are refused before encoding; the stride is width*4 because rows are tightly
    // packed.
    if (image.width <= 0 || image.height <= 0 ||
        !stbi_write_png_to_func(appendBytes, &encoded, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        error = "cannot encode a " + std::to_string(image.width) + "x" + std::to_string(image.height) + " PNG";
        return false;
    }
    std::ofstream file(filePath(path), std::ios::binary);
    file.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    // The stream state after the write covers both a file that did not open and a write that
    // failed.
    if (!file) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

Image fittedInto(const Image& straight, int width, int height) {
    // The smaller ratio keeps the aspect: fitting 400x200 into 100x100 gives a scale of 0.25, so
    // the picture becomes 100x50.
    const double scale = std::min(double(width) / straight.width, double(height) / straight.height);
    // Clamping stops rounding from overshooting the frame and keeps at least one pixel for extreme
    // aspect ratios.
    const int w = std::clamp(static_cast<int>(std::lround(straight.width * scale)), 1, width);
    const int h = std::clamp(static_cast<int>(std::lround(straight.height * scale)), 1, height);
    Image scaled(w, h);
    // Straight alpha: the colours are weighted by it, so no dark fringe comes in.
    stbir_resize_uint8_srgb(straight.rgba.data(), straight.width, straight.height, 0, scaled.rgba.data(), w, h, 0, 4, 3,
                            0);
    Image fitted(width, height);
    // In the example, left is 0 and top is (100-50)/2 = 25; the pixels outside stay zero, which is
    // transparent black.
    const int left = (width - w) / 2, top = (height - h) / 2;
    for (int y = 0; y < h; ++y) std::copy_n(scaled.pixel(0, y), size_t(w) * 4, fitted.pixel(left, top + y));
    return fitted;
}

void premultiply(Image& image) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const unsigned alpha = image.rgba[i + 3];
        // Rounds to nearest: colour 200 at alpha 128 gives (25600+127)/255 = 100.
        for (size_t c = 0; c < 3; ++c) image.rgba[i + c] = static_cast<uint8_t>((image.rgba[i + c] * alpha + 127) / 255);
    }
}

void unpremultiply(Image& image) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const unsigned alpha = image.rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            // The inverse, also rounded: 100 at alpha 128 gives (25500+64)/128 = 199. Alpha 0
            // leaves black, since no colour can be recovered.
            const unsigned straight = alpha == 0 ? 0 : (image.rgba[i + c] * 255u + alpha / 2) / alpha;
            image.rgba[i + c] = static_cast<uint8_t>(std::min(straight, 255u));
        }
    }
}

// Copies row y to row height-1-y, so rgba must hold width*height*4 bytes.
std::vector<uint8_t> flippedRows(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> flipped(rgba.size());
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes), rowBytes,
                    flipped.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * rowBytes));
    return flipped;
}

}  // namespace fx::player
