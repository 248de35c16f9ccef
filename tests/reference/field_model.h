// CPU models of the helper-field passes (mask, blurs, field and edge smoothing, motion field,
// motion history, body physics, inertia pre-filter), as oracles for their GL programs on tiny fields. Each
// pass draws texel (x, y) of its target at uv = ((x + 0.5) / width, (y + 0.5) / height) and
// samples like GL_LINEAR with clamp to edge.
#pragma once

#include "reference/poster_model.h"

namespace fx::reference::fields {

// Storage in an RGBA16F target: each channel rounded to the nearest half float.
Image quantizeHalf(const Image& image);

// Mask pass into a width x height field; mode 0 alpha, 1 luma key, 2 whole picture.
Image maskPass(const InputTexture& input, int width, int height, int mode, float lumaKey);
// One blur pass: horizontal reads r for both kernels, vertical reads g (small) and b (wide).
Image blurPass(const Image& source, bool vertical);
// What the mask pass and both blur passes leave in the field, stored as RGBA16F after each.
Image blurredField(const InputTexture& input, int width, int height, int mode, float lumaKey);
// Field smoothing of the new field against the previous one; `warm` false copies `current`.
Image fieldSmoothingPass(const Image& current, const Image& previous, float floor, bool warm);
// Edge smoothing of the host input (the whole texture) against the previous smoothed input.
Image edgeSmoothingPass(const Image& input, const Image& previous, float floor, bool warm);
// Motion field into a field the size of `previous`.
Image motionFieldPass(const InputTexture& input, const Image& previous, float sensitivity, float decay, bool warm);
// Motion history from two consecutive smoothed inputs and the previous history.
Image motionHistoryPass(const Image& current, const Image& previous, const Image& history, float threshold,
                        float decay, bool warm);
// What one physics step leaves in the two physics pairs, stored as RGBA16F.
struct PhysicsState {
    Image physField;  // rg body velocity, ba spring displacement
    Image physVTex;   // rg spring velocity, b the mask's small blur, a its luma
};
// One physics step over this frame's mask field from last frame's state: Lucas-Kanade flow of
// the mask signal, the velocity memory and the damped spring, every window and neighbour
// sample a filtered read of the fields themselves. `warm` false is a warm-up frame.
PhysicsState physicsPass(const Image& maskField, const PhysicsState& last, float dt, float inertia, bool warm);
// The 9-tap golden-angle low-pass of the displacement (ba) of a physics field: (Dm, 0, 1).
Image inertiaLowPass(const Image& physField, float aspectYX);

}  // namespace fx::reference::fields
