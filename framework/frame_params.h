// The parameters a frame reads, found by name once the effect has registered them all, so that a
// frame reads them without searching.
#pragma once

#include <array>

#include "ffgl/qs/plugin.h"

namespace fx {

class FrameParams {
public:
    enum Name {
        Scope,
        Mask_Source,
        Luma_Key,
        Edge_Smooth,
        Motion_Mode,
        Motion,
        Motion_Sens,
        Motion_Decay,
        Inertia,
        Studio_3D,
        Volume_3D,
        Render_Scale,
        Material,
        Debris,
        Collide,
        Ground,
        Count
    };

    // Once the effect has registered all its parameters.
    void find(const ffglqs::Plugin& plugin);

    // The value; the fallback when the effect has no such parameter.
    float value(Name name, float fallback) const;
    // A range parameter's value held to its range (NaN to its minimum): values that feed the
    // fields' frame-to-frame state, where one wild value would stay for good. The fallback when
    // the effect has no such range parameter.
    float inRange(Name name, float fallback) const;

private:
    struct Found {
        const ffglqs::Param* param = nullptr;
        const ffglqs::ParamRange* range = nullptr;
    };
    std::array<Found, Count> found{};
};

}  // namespace fx
