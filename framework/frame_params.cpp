/*
 * Looks up every named parameter once and keeps its base pointer, plus its range view when it is a
 * range parameter, so each frame reads by array index without searching by name. find must run
 * after all parameters are registered.
 */
#include "framework/frame_params.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace fx {

namespace {

// The order must match the Name enum: find stores the lookup of kNames[i] in found[i], so a
// misplaced entry makes a frame read another parameter's value.
constexpr std::array<std::string_view, FrameParams::Count> kNames = {
    "Scope",   "Mask_Source", "Luma_Key",  "Edge_Smooth",  "Motion_Mode", "Motion",   "Motion_Sens", "Motion_Decay",
    "Inertia", "Studio_3D",   "Volume_3D", "Render_Scale", "Material",    "Debris",   "Collide",     "Ground"};

}  // namespace

void FrameParams::find(const ffglqs::Plugin& plugin) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const ffglqs::Param* param = plugin.GetParam(kNames[i]);
        found[i] = {param, dynamic_cast<const ffglqs::ParamRange*>(param)};
    }
}

float FrameParams::value(Name name, float fallback) const {
    const ffglqs::Param* param = found[name].param;
    return param != nullptr ? param->GetValue() : fallback;
}

float FrameParams::inRange(Name name, float fallback) const {
    const ffglqs::ParamRange* param = found[name].range;
    if (param == nullptr)
        return fallback;
    const RangeStruct range = param->GetRange();
    const float value = param->GetValue();
    // NaN is tested first because std::clamp passes NaN through. Example: for range 0..2, a value
    // of 3 gives 2 and NaN gives 0.
    return std::isnan(value) ? range.min : std::clamp(value, range.min, range.max);
}

}  // namespace fx
