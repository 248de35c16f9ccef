/*
 * CPU rendering of the poster effect, plus the image plumbing the reference models share. That
 * plumbing is Image storage, InputTexture for a picture held in part of a larger texture, bilinear
 * sampling with clamp to edge, RGBA8 conversion and image comparison. renderPoster runs
 * PosterShader::shade at each output pixel centre. It bands the source luma into hue-shifted
 * levels, darkens toward black along Sobel edges, then mixes with the source by params.mix and
 * returns premultiplied colour through safePM.
 */
#include "reference/poster_model.h"

#include "reference/library_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <utility>

namespace fx::reference {
namespace {

// Single precision throughout, as the shader computes; the library functions come from the
// library model.
using library::Vec3;
using library::Vec4;
Vec3 operator*(Vec3 v, float k) { return {v.x * k, v.y * k, v.z * k}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
Vec3 clamp01(Vec3 v) { return {clamp01(v.x), clamp01(v.y), clamp01(v.z)}; }
float fract(float v) { return v - std::floor(v); }
float mixf(float x, float y, float a) { return x * (1.0f - a) + y * a; }
Vec3 mixv(Vec3 x, Vec3 y, float a) { return x * (1.0f - a) + y * a; }

Vec3 straight(const RGBA& c) { return c.a > 1e-4f ? Vec3{c.r / c.a, c.g / c.a, c.b / c.a} : Vec3{0.0f, 0.0f, 0.0f}; }

RGBA safePM(RGBA c) {
    const Vec4 safe = library::safePM({c.r, c.g, c.b, c.a});
    return {safe.x, safe.y, safe.z, safe.w};
}

// One draw of the poster's main() over an outWidth x outHeight viewport.
class PosterShader {
public:
    PosterShader(const InputTexture& input, const PosterParams& params, int outWidth, int outHeight)
        : input(input),
          params(params),
          resolutionX(static_cast<float>(outWidth)),
          resolutionY(static_cast<float>(outHeight)) {}

    RGBA shade(float u, float v) const {
        const RGBA s4 = srcPM(u, v);
        const float L = library::luma(straight(s4));
        // Sobel magnitudes from 0.3 to 0.6 fade the band colour to black, scaled by params.edges.
        const float e = library::fxSmoothstep(0.3f, 0.6f, edgeMag(u, v, 1.2f)) * params.edges;
        return finish(mixv(bandColour(L), Vec3{0.0f, 0.0f, 0.0f}, e), s4.a, u, v);
    }

private:
    RGBA srcPM(float u, float v) const { return samplePicture(input, u, v); }
    float lumaAt(float u, float v) const { return library::luma(straight(srcPM(u, v))); }

    Vec3 bandColour(float L) const {
        // levels is rounded, and L is kept below 1 so L = 1 falls in the top band. Example: levels
        // 4 and L 0.6 give band 2 and t 0.667, so hue fract(hueShift + 0.233) at value 0.85. t
        // under 0.01 gives near-black and t over 0.99 near-white.
        const float lv = std::floor(params.levels + 0.5f);
        const float band = std::floor(std::min(std::max(L, 0.0f), 0.999f) * lv);
        const float t = band / std::max(lv - 1.0f, 1.0f);
        if (t < 0.01f) return {0.02f, 0.02f, 0.02f};
        if (t > 0.99f) return {0.97f, 0.97f, 0.97f};
        return library::hsv2rgb({fract(params.hueShift + t * 0.35f), params.saturation, 0.55f + 0.45f * t});
    }

    // Sobel magnitude of the luma with a step of r pixels.
    float edgeMag(float u, float v, float r) const {
        const float ox = r / resolutionX;
        const float oy = r / resolutionY;
        const float tl = lumaAt(u - ox, v + oy), tc = lumaAt(u, v + oy), tr = lumaAt(u + ox, v + oy);
        const float ml = lumaAt(u - ox, v), mr = lumaAt(u + ox, v);
        const float bl = lumaAt(u - ox, v - oy), bc = lumaAt(u, v - oy), br = lumaAt(u + ox, v - oy);
        // The top row is at v + oy, so gy is positive where the luma grows with v, and gx where it
        // grows with u.
        const float gx = (tr + 2.0f * mr + br) - (tl + 2.0f * ml + bl);
        const float gy = (tl + 2.0f * tc + tr) - (bl + 2.0f * bc + br);
        return std::sqrt(gx * gx + gy * gy);
    }

    // Unlit (Volume_3D 0), then mixed back with the source.
    RGBA finish(Vec3 col, float alpha, float u, float v) const {
        const RGBA o = srcPM(u, v);
        // params.mix 0 returns the source's straight colour and alpha, and 1 returns the clamped
        // poster colour with the clamped alpha.
        const Vec3 c = mixv(straight(o), clamp01(col), params.mix);
        const float aa = mixf(o.a, clamp01(alpha), params.mix);
        return safePM({c.x * aa, c.y * aa, c.z * aa, aa});
    }

    const InputTexture& input;
    PosterParams params;
    float resolutionX, resolutionY;
};

// Clamps to [0, 1], scales to 255 and rounds halves away from zero.
uint8_t toUnorm8(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

}  // namespace

Image::Image(int w, int h, RGBA fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

InputTexture::InputTexture(Image picture)
    : texels(std::move(picture)), pictureWidth(texels.width), pictureHeight(texels.height) {}

InputTexture::InputTexture(Image texture, int pictureWidth, int pictureHeight)
    : texels(std::move(texture)), pictureWidth(pictureWidth), pictureHeight(pictureHeight) {}

// Maps uv in [0, 1] onto the picture's part of the texture and keeps it half a texel inside that
// part, so filtering never blends in texels beyond the picture. Example: a 100-pixel picture in
// 128 texels gives maxU 0.78125, and u is clamped between 0.0039 and 0.7773.
RGBA samplePicture(const InputTexture& input, float u, float v) {
    const float maxU = static_cast<float>(input.pictureWidth) / static_cast<float>(input.texels.width);
    const float maxV = static_cast<float>(input.pictureHeight) / static_cast<float>(input.texels.height);
    const float insetU = 0.5f / static_cast<float>(input.texels.width);
    const float insetV = 0.5f / static_cast<float>(input.texels.height);
    return sampleBilinear(input.texels, std::min(std::max(clamp01(u) * maxU, insetU), maxU - insetU),
                          std::min(std::max(clamp01(v) * maxV, insetV), maxV - insetV));
}

// Texel centres lie at (i + 0.5)/width, and both neighbours are clamped into range, so reads
// beyond the border repeat the edge texel. Example: width 4 and s 0.5 give fx 1.5, texels 1 and 2,
// and weight 0.5.
RGBA sampleBilinear(const Image& texture, float s, float t) {
    const float fx = s * static_cast<float>(texture.width) - 0.5f;
    const float fy = t * static_cast<float>(texture.height) - 0.5f;
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float wx = fx - x0f, wy = fy - y0f;
    auto clampX = [&](float i) { return static_cast<int>(std::min(std::max(i, 0.0f), texture.width - 1.0f)); };
    auto clampY = [&](float i) { return static_cast<int>(std::min(std::max(i, 0.0f), texture.height - 1.0f)); };
    const int x0 = clampX(x0f), x1 = clampX(x0f + 1.0f), y0 = clampY(y0f), y1 = clampY(y0f + 1.0f);
    const RGBA& c00 = texture.at(x0, y0);
    const RGBA& c10 = texture.at(x1, y0);
    const RGBA& c01 = texture.at(x0, y1);
    const RGBA& c11 = texture.at(x1, y1);
    auto lerp2 = [&](float a00, float a10, float a01, float a11) {
        return mixf(mixf(a00, a10, wx), mixf(a01, a11, wx), wy);
    };
    return {lerp2(c00.r, c10.r, c01.r, c11.r), lerp2(c00.g, c10.g, c01.g, c11.g), lerp2(c00.b, c10.b, c01.b, c11.b),
            lerp2(c00.a, c10.a, c01.a, c11.a)};
}

Image renderPoster(const InputTexture& input, const PosterParams& params, int outWidth, int outHeight) {
    const PosterShader shader(input, params, outWidth, outHeight);
    return drawAtPixelCentres(outWidth, outHeight, [&](float u, float v, int, int) { return shader.shade(u, v); });
}

Image renderPoster(const InputTexture& input, const PosterParams& params) {
    return renderPoster(input, params, input.pictureWidth, input.pictureHeight);
}

Image stretchBilinear(const Image& image, int width, int height) {
    return drawAtPixelCentres(width, height, [&](float u, float v, int, int) { return sampleBilinear(image, u, v); });
}

std::vector<uint8_t> toRGBA8(const Image& image) {
    std::vector<uint8_t> bytes;
    bytes.reserve(image.pixels.size() * 4);
    for (const RGBA& p : image.pixels)
        for (int c = 0; c < 4; ++c) bytes.push_back(toUnorm8(p[c]));
    return bytes;
}

// Reads width·height·4 bytes in row order, four per pixel.
Image fromRGBA8(const uint8_t* bytes, int width, int height) {
    Image image(width, height);
    for (RGBA& p : image.pixels) {
        p = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
        bytes += 4;
    }
    return image;
}

// Round-trips through bytes, giving what an RGBA8 target would store.
Image quantizeRGBA8(const Image& image) { return fromRGBA8(toRGBA8(image).data(), image.width, image.height); }

// Images of different sizes give infinity at (-1, -1, -1). Otherwise it returns the largest
// per-channel absolute difference and the first pixel and channel with it, because an equal later
// difference does not replace it. Identical images give 0 at (0, 0, 0).
ImageDifference compareImages(const Image& actual, const Image& expected) {
    if (actual.width != expected.width || actual.height != expected.height)
        return {std::numeric_limits<float>::infinity(), -1, -1, -1};
    ImageDifference worst{0.0f, 0, 0, 0};
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const float d = std::fabs(actual.at(x, y)[c] - expected.at(x, y)[c]);
                if (!(d <= worst.worst))  // a NaN counts as the worst possible difference
                    worst = {std::isnan(d) ? std::numeric_limits<float>::infinity() : d, x, y, c};
            }
    return worst;
}

std::ostream& operator<<(std::ostream& out, const ImageDifference& difference) {
    return out << "worst channel difference " << difference.worst << " at pixel (" << difference.x << ", "
               << difference.y << ") channel " << difference.channel;
}

}  // namespace fx::reference
