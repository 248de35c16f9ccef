// CPU models of the shader library functions whose values matter to the last bit or close to
// it: single precision, the same operations in the same order as the GLSL, no fused
// multiply-adds. Oracles for the GL evaluation of the library.
#pragma once

namespace fx::reference::library {

struct Vec2 {
    float x = 0.0f, y = 0.0f;
};
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct Vec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

// Hashes: pseudo-random values in [0, 1).
float hash11(float p);
float hash21(Vec2 p);
Vec2 hash22(Vec2 p);
Vec3 hash32(Vec2 p);

float luma(Vec3 c);
Vec3 grad4(float t, Vec3 a, Vec3 b, Vec3 c, Vec3 d);
Vec3 hex(int h);

// Premultiplied colour helpers; colours are (r, g, b, a) in x, y, z, w.
Vec4 outPM(Vec3 c, float a);
Vec4 safePM(Vec4 c);
Vec4 over(Vec4 top, Vec4 under);
void hudOver(Vec3& col, float& alpha, Vec4 hud);

// The poster effect's colour-wheel helper: (hue in turns, saturation, value) to RGB.
Vec3 hsv2rgb(Vec3 c);

// The guarded built-ins that the program's rewrite calls instead of the plain ones.
float fxPow(float x, float y);
float fxSqrt(float x);
float fxLog(float x);
float fxLog2(float x);
float fxAtan(float y, float x);
float fxAtan(float yx);
Vec2 fxNormalize(Vec2 v);
Vec3 fxNormalize(Vec3 v);
Vec4 fxNormalize(Vec4 v);
float fxSmoothstep(float a, float b, float x);

}  // namespace fx::reference::library
