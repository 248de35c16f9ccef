// RGBA8 images and PNG files. Rows run top to bottom, as in the file.
// PNG holds straight alpha; FFGL textures hold premultiplied alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fx::player {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool readPng(const std::string& path, Image& image, std::string& error);
// The picture size from the file's header, without decoding it.
bool readPngSize(const std::string& path, int& width, int& height, std::string& error);
bool writePng(const std::string& path, const Image& image, std::string& error);

// "cannot read 'path': " and the system's reason (errno) why it did not open.
std::string openFailure(const std::string& path);

// The picture scaled to fit width x height with its aspect kept, centred on transparency.
Image fittedInto(const Image& straight, int width, int height);

void premultiply(Image& image);
// Colour channels above alpha (not valid premultiplied data) come back as 255.
void unpremultiply(Image& image);

// The same picture with its rows in the other order (GL textures start at the bottom row).
std::vector<uint8_t> flippedRows(const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace fx::player
