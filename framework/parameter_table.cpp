/*
 * Builds the framework's parameter table once and turns its rows into host parameter objects.
 * makeTable lists one row per Slot in the enum's order, and paramSpec depends on that order when
 * it indexes the vector by a slot's integer value. frameworkParams walks the rows in order and
 * skips groups the effect did not ask for. Rows without labels become range parameters; rows with
 * labels become option parameters, and "Scope" and "Mask_Source" take their defaults from
 * defaultMaskScope. displayNameOf gives the name the host shows.
 */
#include "framework/parameter_table.h"

#include <algorithm>

namespace fx {
namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

std::vector<ParamSpec> makeTable() {
    const ParamGroup motion = ParamGroup::Motion;
    const ParamGroup common = ParamGroup::Common;
    const RangeStruct unit{0.0f, 1.0f};
    // Option rows carry this empty range only to fill the field: a row with labels becomes an
    // option, and the range is never read.
    const RangeStruct none{0.0f, 0.0f};
    // Rows must stay in Slot order, one per slot, because paramSpec finds a row by the slot's
    // index.
    return {
        {Slot::MotionMode, "Motion_Mode", motion, 0.0f, none, {"No Motion", "Motion"}},
        {Slot::Motion, "Motion", motion, 1.0f, unit, {}},
        {Slot::MotionSens, kMotionSensName, motion, 0.6f, unit, {}},
        {Slot::MotionDecay, "Motion_Decay", motion, 0.92f, {0.0f, 0.99f}, {}},
        {Slot::Studio3D, "Studio_3D", ParamGroup::Studio3D, 0.0f, unit, {}},
        {Slot::Debris, "Debris", common, 0.35f, unit, {}},
        {Slot::Collide, "Collide", common, 1.0f, unit, {}},
        {Slot::Ground, "Ground", common, 1.0f, unit, {}},
        {Slot::Material, "Material", common, 0.0f, none,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"}},
        {Slot::EdgeSmooth, "Edge_Smooth", common, 0.8f, unit, {}},
        {Slot::Inertia, "Inertia", common, 1.0f, {0.0f, 2.0f}, {}},
        {Slot::Scope, "Scope", common, 0.0f, none, {"Full Frame", "Person"}},
        {Slot::MaskSource, "Mask_Source", common, 0.0f, none, {"Alpha (KyvAlpha)", "Luma Key"}},
        {Slot::LumaKey, "Luma_Key", common, 0.12f, unit, {}},
        {Slot::RenderScale, "Render_Scale", common, 0.0f, none, {"Auto", "Full", "75%", "50%"}},
        {Slot::Volume3D, "Volume_3D", ParamGroup::Effect, 0.0f, unit, {}},
    };
}

// Common rows go to every effect, Motion and Studio3D rows only when the effect asked for them,
// and Effect rows never, since the effect registers those itself.
bool registers(const ParamGroups& groups, ParamGroup group) {
    switch (group) {
    case ParamGroup::Motion: return groups.motion;
    case ParamGroup::Studio3D: return groups.studio3D;
    case ParamGroup::Common: return true;
    case ParamGroup::Effect: break;
    }
    return false;
}

// The default of "Scope" ("Full Frame" 0, "Person" 1) or "Mask_Source" ("Alpha" 0, "Luma Key" 1).
float maskDefault(Slot slot, int defaultMaskScope) {
    // Worked cases for defaultMaskScope: 0 gives Scope 1 and Mask_Source 0; 1 gives Scope 1 and
    // Mask_Source 1; 2 gives Scope 0 and Mask_Source 0. Any other value falls into the "person"
    // branch with Mask_Source 0, the same as 0.
    const bool person = defaultMaskScope != 2;
    const bool lumaKey = defaultMaskScope == 1;
    return (slot == Slot::Scope ? person : lumaKey) ? 1.0f : 0.0f;
}

}  // namespace

const std::vector<ParamSpec>& parameterTable() {
    // A function-local static, so the table is built on first use, and that initialization is
    // thread-safe in C++11 and later.
    static const std::vector<ParamSpec> table = makeTable();
    return table;
}

// Relies on row i holding slot i; Slot::Count has no row.
const ParamSpec& paramSpec(Slot slot) { return parameterTable()[static_cast<std::size_t>(slot)]; }

ParamList frameworkParams(const ParamGroups& groups, int defaultMaskScope) {
    ParamList list;
    for (const ParamSpec& spec : parameterTable()) {
        if (!registers(groups, spec.group))
            continue;
        const std::string name(spec.name);
        if (spec.labels.empty()) {
            list.push_back(ParamRange::Create(name, spec.defaultValue, spec.range));
            continue;
        }
        const bool mask = spec.slot == Slot::Scope || spec.slot == Slot::MaskSource;
        list.push_back(
            ParamOption::Create(name, spec.labels, mask ? maskDefault(spec.slot, defaultMaskScope) : spec.defaultValue));
    }
    return list;
}

std::string displayNameOf(std::string_view paramName) {
    std::string name(paramName);
    // For example, "Motion_Decay" becomes "Motion Decay".
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

}  // namespace fx
