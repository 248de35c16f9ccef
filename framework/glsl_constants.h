// Values that the C++ side and the shaders must agree on, written once here. The shaders get
// them as GLSL constants of the same names from glslConstants(), which the program texts that
// read them carry after their version line.
#pragma once

#include <string_view>

namespace fx {

// A block of the main program acts only above its parameter's threshold: the frame settings
// choose the program's variant by these, and the program tests them again.
inline constexpr float kInertiaOnAbove = 0.0f;     // "Inertia"
inline constexpr float kStudio3DOnAbove = 0.001f;  // "Studio_3D"
inline constexpr float kMotionModeOnAbove = 0.5f;  // "Motion_Mode": above it, "Motion"
inline constexpr float kMotionOnAbove = 0.001f;    // "Motion"
inline constexpr float kVolume3DOnAbove = 0.001f;  // "Volume_3D"

// The generic inertia's low-pass disc: its taps, in the main program and in the passes that
// pre-filter it or bound its reach.
inline constexpr int kInertiaDiscTaps = 9;
// A displacement shorter than this does not move the picture: the main program fades the
// inertia in above it, and the tile marks call a tile still below it.
inline constexpr float kInertiaStill = 0.0015f;

// Debris pieces: one texel each in the state targets, one instance each in the drawing, and one
// tile each in the picture atlas, a grid of these columns and rows.
inline constexpr int kPieceCount = 96;
inline constexpr int kAtlasColumns = 12;
inline constexpr int kAtlasRows = 8;
static_assert(kAtlasColumns * kAtlasRows == kPieceCount, "one atlas tile a piece");
// The physics field's rg times this is the body's velocity as the library and the debris use it.
inline constexpr float kBodyVelocityScale = 1.6f;

// The values above as GLSL constant declarations, one a line, after a newline (the main
// program's define block ends without one).
std::string_view glslConstants();

}  // namespace fx
