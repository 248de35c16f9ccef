// Every parameter the framework registers or reads, described once: the registration lists and
// the frame settings' index by name both come from this table.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/qs/param.h"

namespace fx {

using ParamList = std::vector<std::unique_ptr<ffglqs::Param>>;

// A parameter's place in the frame settings; one row of the table each, in the table's order.
enum class Slot {
    MotionMode,
    Motion,
    MotionSens,
    MotionDecay,
    Studio3D,
    Debris,
    Collide,
    Ground,
    Material,
    EdgeSmooth,
    Inertia,
    Scope,
    MaskSource,
    LumaKey,
    RenderScale,
    Volume3D,
    Count
};

// Which effects the framework registers a parameter for.
enum class ParamGroup {
    Motion,    // effects without a "Motion_Sens" of their own
    Studio3D,  // effects made with 3D
    Common,    // every effect
    Effect,    // none: the effect registers it itself, and frames read it where it is
};

struct ParamSpec {
    Slot slot;
    std::string_view name;
    ParamGroup group;
    float defaultValue;               // an option's: the index of its element
    RangeStruct range;                // a range parameter's; unused for an option
    std::vector<std::string> labels;  // an option's elements; empty for a range parameter
};

// The rows in registration order, one per slot.
const std::vector<ParamSpec>& parameterTable();
const ParamSpec& paramSpec(Slot slot);

// "Material" option indexes: "None", "Auto", then the material rows in order.
inline constexpr int kMaterialNoneOption = 0;
inline constexpr int kMaterialAutoOption = 1;
inline constexpr int kFirstMaterialRowOption = 2;

// Which of the groups the framework registers for an effect; the common group always.
struct ParamGroups {
    bool motion = false;
    bool studio3D = false;
};

// The framework's parameters for an effect, in table order. "Scope" and "Mask_Source" default
// from defaultMaskScope: 0 person by alpha, 1 person by luma key, 2 full frame.
ParamList frameworkParams(const ParamGroups& groups, int defaultMaskScope);

// An effect that brings its own "Motion_Sens" does without the framework's motion group.
inline constexpr std::string_view kMotionSensName = "Motion_Sens";

// The name the host shows: every '_' becomes a space.
std::string displayNameOf(std::string_view paramName);

}  // namespace fx
