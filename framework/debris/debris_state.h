// The pieces' state on the GPU (four 96 x 1 RGBA32F pairs, each member's four drawn at once)
// and their picture atlas (one 384 x 256 RGBA8 pair), with one index naming the current member
// of all five pairs.
#pragma once

#include "framework/glsl_constants.h"
#include "framework/gpu/render_target.h"

namespace fx {

inline constexpr int kStateTextures = 4;
inline constexpr int kAtlasTilePixels = 32;
inline constexpr int kAtlasWidth = kAtlasColumns * kAtlasTilePixels;
inline constexpr int kAtlasHeight = kAtlasRows * kAtlasTilePixels;

class DebrisState {
public:
    // All ten targets or none, cleared: 96 dead pieces and an empty atlas.
    bool create();
    bool exists() const;

    const RenderTarget& current(int state) const { return members[index][state]; }
    const RenderTarget& next(int state) const { return members[1 - index][state]; }
    // The four next states as fragment outputs 0 to 3.
    const MultiOutputFramebuffer& nextStates() const { return outputs[1 - index]; }
    const RenderTarget& currentAtlas() const { return atlas[index]; }
    const RenderTarget& nextAtlas() const { return atlas[1 - index]; }
    // Once per active frame, after the capture: the new states become current.
    void flip() { index = 1 - index; }

private:
    RenderTarget members[2][kStateTextures];
    MultiOutputFramebuffer outputs[2];
    RenderTarget atlas[2];
    int index = 0;
};

}  // namespace fx
