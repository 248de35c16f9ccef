/*
 * Single-precision CPU versions of shader library helpers. They cover hashes built from fract of
 * scaled inputs, luma, a four-stop gradient, hex colour unpacking, premultiplied-alpha
 * compositing, an HSV conversion, and guarded built-ins. The guarded forms clamp their inputs or
 * return fixed values where the plain built-ins would be undefined. The private fract, clamp01 and
 * mix repeat GLSL's definitions so the public functions can follow the shader's operations step
 * for step. No function keeps state.
 */
#include "reference/library_model.h"

#include <algorithm>
#include <cmath>

namespace fx::reference::library {
namespace {

float fract(float v) { return v - std::floor(v); }
float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
float mix(float x, float y, float a) { return x * (1.0f - a) + y * a; }
Vec3 mix(Vec3 x, Vec3 y, float a) { return {mix(x.x, y.x, a), mix(x.y, y.y, a), mix(x.z, y.z, a)}; }

// The three-component start shared by the vec2 hashes: fract(p.xyx * k).
Vec3 hashSeed(Vec2 p, Vec3 k) { return {fract(p.x * k.x), fract(p.y * k.y), fract(p.x * k.z)}; }
Vec3 plusScalar(Vec3 q, float s) { return {q.x + s, q.y + s, q.z + s}; }

}  // namespace

float hash11(float p) {
    p = fract(p * 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    return fract(p);
}

float hash21(Vec2 p) {
    Vec3 q = hashSeed(p, {0.1031f, 0.1031f, 0.1031f});
    // dot(q, q.yzx + 33.33)
    q = plusScalar(q, q.x * (q.y + 33.33f) + q.y * (q.z + 33.33f) + q.z * (q.x + 33.33f));
    return fract((q.x + q.y) * q.z);
}

Vec2 hash22(Vec2 p) {
    Vec3 q = hashSeed(p, {0.1031f, 0.1030f, 0.0973f});
    // dot(q, q.yzx + 33.33)
    q = plusScalar(q, q.x * (q.y + 33.33f) + q.y * (q.z + 33.33f) + q.z * (q.x + 33.33f));
    return {fract((q.x + q.y) * q.z), fract((q.x + q.z) * q.y)};
}

Vec3 hash32(Vec2 p) {
    Vec3 q = hashSeed(p, {0.1031f, 0.1030f, 0.0973f});
    // dot(q, q.yxz + 33.33)
    q = plusScalar(q, q.x * (q.y + 33.33f) + q.y * (q.x + 33.33f) + q.z * (q.z + 33.33f));
    return {fract((q.x + q.y) * q.z), fract((q.x + q.z) * q.y), fract((q.y + q.z) * q.x)};
}

// The weights sum to 1, so a grey (g, g, g) returns g.
float luma(Vec3 c) { return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z; }

// Maps t onto three equal segments a→b, b→c, c→d; t = 0.5 scales to 1.5, halfway from b to c. t
// below 0 gives a, and t of 1 or more gives d.
Vec3 grad4(float t, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    t = clamp01(t) * 3.0f;
    if (t < 1.0f) return mix(a, b, t);
    if (t < 2.0f) return mix(b, c, t - 1.0f);
    return mix(c, d, t - 2.0f);
}

// Reads h as 0xRRGGBB: bits 16 to 23 give red, 8 to 15 green, 0 to 7 blue, each divided by 255.
Vec3 hex(int h) {
    return {static_cast<float>((h >> 16) & 255) / 255.0f, static_cast<float>((h >> 8) & 255) / 255.0f,
            static_cast<float>(h & 255) / 255.0f};
}

Vec4 outPM(Vec3 c, float a) {
    a = clamp01(a);
    return {clamp01(c.x) * a, clamp01(c.y) * a, clamp01(c.z) * a, a};
}

// Any non-finite channel gives transparent black. Otherwise alpha is clamped to [0, 1] and each
// colour to [0, alpha], the range of a valid premultiplied colour.
Vec4 safePM(Vec4 c) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(c.w)) return {};
    const float a = clamp01(c.w);
    return {std::min(clamp01(c.x), a), std::min(clamp01(c.y), a), std::min(clamp01(c.z), a), a};
}

Vec4 over(Vec4 top, Vec4 under) {
    const float k = 1.0f - top.w;
    return {top.x + under.x * k, top.y + under.y * k, top.z + under.z * k, top.w + under.w * k};
}

// hud is premultiplied, while col stays straight, because the composite is divided by the new
// alpha. When that alpha is 1e-4 or less, col is left unchanged and only alpha updates.
void hudOver(Vec3& col, float& alpha, Vec4 hud) {
    const float na = hud.w + alpha * (1.0f - hud.w);
    if (na > 1e-4f) {
        const float under = alpha * (1.0f - hud.w);
        col = {(hud.x + col.x * under) / na, (hud.y + col.y * under) / na, (hud.z + col.z * under) / na};
    }
    alpha = na;
}

Vec3 hsv2rgb(Vec3 c) {
    const float offsets[3] = {0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    float rgb[3];
    for (int i = 0; i < 3; ++i) {
        const float p = std::fabs(fract(c.x + offsets[i]) * 6.0f - 3.0f);
        rgb[i] = c.z * mix(1.0f, clamp01(p - 1.0f), c.y);
    }
    return {rgb[0], rgb[1], rgb[2]};
}

float fxPow(float x, float y) { return std::pow(std::max(x, 1e-30f), y); }
float fxSqrt(float x) { return std::sqrt(std::max(x, 0.0f)); }
float fxLog(float x) { return std::log(std::max(x, 1e-30f)); }
float fxLog2(float x) { return std::log2(std::max(x, 1e-30f)); }

float fxAtan(float y, float x) {
    // Both arguments near zero give 0 instead of an undefined angle.
    if (std::fabs(x) < 1e-20f && std::fabs(y) < 1e-20f) return 0.0f;
    return std::atan2(y, x);
}
float fxAtan(float yx) { return std::atan(yx); }

Vec2 fxNormalize(Vec2 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 1e-20f ? Vec2{v.x / l, v.y / l} : Vec2{};
}
// A near-zero Vec3 gives (0, 0, 1), while the Vec2 and Vec4 forms give zero.
Vec3 fxNormalize(Vec3 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 1e-20f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0.0f, 0.0f, 1.0f};
}
Vec4 fxNormalize(Vec4 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    return l > 1e-20f ? Vec4{v.x / l, v.y / l, v.z / l, v.w / l} : Vec4{};
}

float fxSmoothstep(float a, float b, float x) {
    const float d = b - a;
    // When a and b coincide, the step is a hard threshold: 0 below a, 1 at a or above.
    const float t = std::fabs(d) < 1e-20f ? (x < a ? 0.0f : 1.0f) : clamp01((x - a) / d);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace fx::reference::library
