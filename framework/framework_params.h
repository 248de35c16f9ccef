// The parameters the framework adds to every effect of the family, and the rules of
// setupEffect that can be stated without an effect object.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/qs/param.h"

namespace fx {

using ParamList = std::vector<std::unique_ptr<ffglqs::Param>>;

// The debris material rows run from "Fragment" (0) to "Digital" (9) of the "Material" labels.
inline constexpr int kLastMaterialRow = 9;

// "Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay".
ParamList motionParams();
// "Studio_3D".
ParamList studio3DParams();
// "Debris" to "Render_Scale"; "Scope" and "Mask_Source" default from defaultMaskScope.
ParamList commonParams(int defaultMaskScope);

// An effect that brings its own "Motion_Sens" does without the framework's motion group.
inline constexpr std::string_view kMotionSensName = "Motion_Sens";

// True when the code reads the body's motion itself ("bodyVel" or "inertia" anywhere in it,
// comments included), so the framework's generic inertia stays off.
bool readsBodyMotion(std::string_view fragmentCode);

// The name the host shows: every '_' becomes a space.
std::string displayNameOf(std::string_view paramName);

}  // namespace fx
