// The 21 parameters of the poster effect exactly as a host lists them: the effect's six, then the
// framework's fifteen. The unit test reads them through plugMain, the end-to-end test from the
// loaded module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/abi.h"

namespace fx::reference {

// One parameter as the host sees it: name is the identifier, while displayName shows spaces where
// name has underscores. type is an FFGL parameter type constant, and labels stay empty for
// standard parameters.
struct ParameterRow {
    const char* name;
    uint32_t type;
    float min, max;  // the reported range; {0, 1} for options
    float defaultValue;
    std::vector<std::string> labels;  // options only
    const char* displayName;
};

// Built once on first use as a function-local static and returned by reference, so callers must
// not expect a fresh copy. Row order is the host's parameter index order: the first six belong to
// the effect, the rest to the framework. Option rows list their choices in labels while reporting
// a range of 0 to 1, and Motion_Decay stops at 0.99 and Inertia reaches 2, unlike the usual 0 to
// 1.
inline const std::vector<ParameterRow>& parameterTable() {
    static const std::vector<ParameterRow> rows = {
        {"Levels", FF_TYPE_STANDARD, 2, 8, 4, {}, "Levels"},
        {"Hue_Shift", FF_TYPE_STANDARD, 0, 1, 0.3f, {}, "Hue Shift"},
        {"Edges", FF_TYPE_STANDARD, 0, 1, 0.7f, {}, "Edges"},
        {"Saturation", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Saturation"},
        {"Volume_3D", FF_TYPE_STANDARD, 0, 1, 0, {}, "Volume 3D"},
        {"Mix", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Mix"},
        {"Motion_Mode", FF_TYPE_OPTION, 0, 1, 0, {"No Motion", "Motion"}, "Motion Mode"},
        {"Motion", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Motion"},
        {"Motion_Sens", FF_TYPE_STANDARD, 0, 1, 0.6f, {}, "Motion Sens"},
        {"Motion_Decay", FF_TYPE_STANDARD, 0, 0.99f, 0.92f, {}, "Motion Decay"},
        {"Studio_3D", FF_TYPE_STANDARD, 0, 1, 0, {}, "Studio 3D"},
        {"Debris", FF_TYPE_STANDARD, 0, 1, 0.35f, {}, "Debris"},
        {"Collide", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Collide"},
        {"Ground", FF_TYPE_STANDARD, 0, 1, 1.0f, {}, "Ground"},
        {"Material", FF_TYPE_OPTION, 0, 1, 0,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"},
         "Material"},
        {"Edge_Smooth", FF_TYPE_STANDARD, 0, 1, 0.8f, {}, "Edge Smooth"},
        {"Inertia", FF_TYPE_STANDARD, 0, 2, 1.0f, {}, "Inertia"},
        {"Scope", FF_TYPE_OPTION, 0, 1, 0, {"Full Frame", "Person"}, "Scope"},
        {"Mask_Source", FF_TYPE_OPTION, 0, 1, 0, {"Alpha (KyvAlpha)", "Luma Key"}, "Mask Source"},
        {"Luma_Key", FF_TYPE_STANDARD, 0, 1, 0.12f, {}, "Luma Key"},
        {"Render_Scale", FF_TYPE_OPTION, 0, 1, 0, {"Auto", "Full", "75%", "50%"}, "Render Scale"},
    };
    return rows;
}

}  // namespace fx::reference
