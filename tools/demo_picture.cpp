#include "demo_picture.h"

#include <algorithm>
#include <cmath>

namespace fx::tools {
namespace {

struct Colour {
    float r, g, b, a;
};

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Colour over(Colour top, Colour bottom) {
    const float a = top.a + bottom.a * (1.0f - top.a);
    if (a <= 0.0f) return {0, 0, 0, 0};
    auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1.0f - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

constexpr float kTwoPi = 6.2831853f;

// Where things are at a moment; all offsets are 0 at time 0, the still demo picture.
struct Pose {
    float walk;     // the figure's horizontal offset, in picture widths
    float sway;     // the head's extra offset, in picture heights
    float discX;    // the background disc's offset, in picture heights
    float discY;
};

Pose poseAt(double seconds) {
    const float t = static_cast<float>(seconds);
    // Walks a quarter of the picture to each side every three seconds, swaying a little faster.
    return {0.25f * std::sin(kTwoPi * t / 3.0f), 0.04f * std::sin(kTwoPi * 1.2f * t),
            0.06f * std::sin(kTwoPi * 0.5f * t), 0.06f * (1.0f - std::cos(kTwoPi * 0.5f * t))};
}

// u, v in 0..1 from the top-left; aspect-correct distances use x = u * aspect.
Colour backdrop(float u, float v, float aspect, const Pose& pose) {
    Colour c = {0.15f + 0.7f * u, 0.25f + 0.5f * v, 0.85f - 0.6f * u, 0.5f};
    const float x = u * aspect;
    // A bright disc, a dark bar and a ring of mid-grey, with soft one-pixel-ish edges.
    const float disc =
        1.0f - smoothstep(0.16f, 0.17f, std::hypot(x - 0.25f * aspect - pose.discX, v - 0.3f - pose.discY));
    c = over({1.0f, 0.9f, 0.3f, disc}, c);
    const float bar = (1.0f - smoothstep(0.09f, 0.1f, std::fabs(v - 0.78f))) * smoothstep(0.55f, 0.56f, u);
    c = over({0.08f, 0.1f, 0.2f, bar}, c);
    const float ring = 1.0f - smoothstep(0.015f, 0.025f, std::fabs(std::hypot(x - 0.8f * aspect, v - 0.28f) - 0.12f));
    c = over({0.55f, 0.55f, 0.55f, ring}, c);
    return c;
}

// A head and a body, fading out over a few percent of the picture height.
float figure(float u, float v, float aspect, const Pose& pose) {
    const float x = (u - 0.5f - pose.walk) * aspect;
    const float head = std::hypot(x - pose.sway, v - 0.3f) - 0.1f;
    const float body = std::hypot(x / 0.18f, (v - 0.75f) / 0.35f) - 1.0f;
    const float distance = std::min(head, body * 0.18f);
    return 1.0f - smoothstep(-0.008f, 0.008f, distance);
}

uint8_t toByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

player::Image makeDemoPicture(int width, int height, double seconds) {
    player::Image image(width, height);
    const float aspect = float(width) / float(height);
    const Pose pose = poseAt(seconds);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            // A light face over a darker red shirt, shaded from the left.
            const float shade = 1.0f - 0.35f * u;
            const float cover = figure(u, v, aspect, pose);
            const Colour person = v < 0.42f ? Colour{0.98f * shade, 0.8f * shade, 0.65f * shade, cover}
                                            : Colour{0.75f * shade, 0.15f, 0.2f, cover};
            const Colour c = over(person, backdrop(u, v, aspect, pose));
            uint8_t* p = image.pixel(x, y);
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            p[3] = toByte(c.a);
        }
    }
    return image;
}

player::Image sideBySide(const player::Image& left, const player::Image& right) {
    player::Image result(left.width + right.width, std::max(left.height, right.height));
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            const bool inLeft = x < left.width;
            const player::Image& source = inLeft ? left : right;
            const int sx = inLeft ? x : x - left.width;
            const float checker = ((x / 16 + y / 16) % 2) ? 0.6f : 0.4f;
            Colour c = {checker, checker, checker, 1.0f};
            if (y < source.height) {
                const uint8_t* p = source.pixel(sx, y);
                c = over({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f}, c);
            }
            uint8_t* out = result.pixel(x, y);
            out[0] = toByte(c.r);
            out[1] = toByte(c.g);
            out[2] = toByte(c.b);
            out[3] = 255;
        }
    }
    return result;
}

}  // namespace fx::tools
