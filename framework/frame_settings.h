// The frame's parameters as its passes use them: taken once at the top of the frame from the
// kit's frame values (a range held to its range, NaN at its minimum; an option rounded to an
// element), so every pass of the frame reads the same value under the same rule.
#pragma once

#include <array>

#include "ffgl/qs/plugin.h"
#include "framework/fields/helper_fields.h"
#include "framework/parameter_table.h"
#include "framework/program_assembly.h"

namespace fx {

// "Material" resolved: no debris.
inline constexpr int kNoMaterial = -1;

struct FrameSettings {
    FieldSettings fields;
    // The main program's optional blocks that the parameters let act this frame.
    ProgramFlags acting{true, true, true, true};
    int renderScale = 0;  // "Render_Scale" option
    // The debris material row ("Auto" gives the effect's), or kNoMaterial for "None".
    int materialRow = kNoMaterial;
    float debris = 0.0f;  // "Debris"
    float collide = 1.0f;
    float ground = 1.0f;

    bool debrisOn() const;
};

class FrameSettingsReader {
public:
    // Once the effect has registered all its parameters.
    void find(const ffglqs::Plugin& plugin, bool motionReveal, int autoMaterialRow);

    // The settings from the plug-in's frame values (GetFrameValues); a parameter the effect
    // lacks reads as its table default.
    FrameSettings read(const std::vector<float>& frameValues) const;

private:
    float value(const std::vector<float>& values, Slot slot) const;

    std::array<int, static_cast<std::size_t>(Slot::Count)> indexes{};
    bool motionReveal = false;
    int autoMaterialRow = 0;
};

}  // namespace fx
