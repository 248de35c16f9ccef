// CPU model of the poster effect's main pass on a still frame, as an oracle for GPU output.
// Covers the look with Volume_3D 0 and the framework's defaults (no reveal, no studio 3D, no
// inertia displacement), where every framework step of the main pass leaves the colour alone.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace fx::reference {

struct RGBA {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    float operator[](int channel) const { return channel == 0 ? r : channel == 1 ? g : channel == 2 ? b : a; }
};

// Premultiplied RGBA, row 0 at the bottom as GL stores it.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<RGBA> pixels;

    Image() = default;
    Image(int w, int h, RGBA fill = {});
    RGBA& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const RGBA& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The host's input: a texture whose lower-left pictureWidth x pictureHeight texels hold the
// picture (an allocated texture may be larger than the picture).
struct InputTexture {
    Image texels;
    int pictureWidth = 0;
    int pictureHeight = 0;

    explicit InputTexture(Image picture);  // texture exactly the picture
    InputTexture(Image texture, int pictureWidth, int pictureHeight);
};

// The effect's own parameters. Volume_3D is not modelled: it must be at or below 0.001.
struct PosterParams {
    float levels = 4.0f;
    float hueShift = 0.3f;
    float edges = 0.7f;
    float saturation = 1.0f;
    float mix = 1.0f;
};

// A full-screen pass over a width x height target as the model draws it: each pixel is
// shade(u, v, x, y) at its centre's uv.
template <typename Shade>
Image drawAtPixelCentres(int width, int height, Shade shade) {
    Image out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.at(x, y) = shade((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                 (static_cast<float>(y) + 0.5f) / static_cast<float>(height), x, y);
    return out;
}

// GL_LINEAR with clamp to edge at texture coordinate (s, t); texel centres at (i + 0.5) / size.
RGBA sampleBilinear(const Image& texture, float s, float t);
// The input read at picture coordinate (u, v) as the shaders read it: clamped to the picture,
// stopping at the centres of its outer texels.
RGBA samplePicture(const InputTexture& input, float u, float v);

// The main pass drawn over outWidth x outHeight pixels; `resolution` is that size (the viewport on
// the direct path, the working size on the scaled path).
Image renderPoster(const InputTexture& input, const PosterParams& params, int outWidth, int outHeight);
// Direct path with the viewport the size of the picture.
Image renderPoster(const InputTexture& input, const PosterParams& params);

// The final blit of the scaled path: the whole image stretched over width x height, bilinear.
Image stretchBilinear(const Image& image, int width, int height);

// Storage in an RGBA8 texture or framebuffer: each channel clamped and rounded to 1/255.
std::vector<uint8_t> toRGBA8(const Image& image);
Image fromRGBA8(const uint8_t* bytes, int width, int height);
Image quantizeRGBA8(const Image& image);

// The worst channel difference between two images and where it is; for images of different
// sizes worst is infinite and the position -1.
struct ImageDifference {
    float worst = 0.0f;
    int x = -1;
    int y = -1;
    int channel = -1;
};
ImageDifference compareImages(const Image& actual, const Image& expected);
std::ostream& operator<<(std::ostream& out, const ImageDifference& difference);

}  // namespace fx::reference
