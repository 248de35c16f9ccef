// What one frame reads, taken once at the top of the frame: the parameters as its passes use
// them (from the kit's frame values: a range held to its range, NaN at its minimum; an option
// rounded to an element), the host's viewport and the sizes that follow from it, and the clocks.
// Every pass of the frame and the main program's uniforms read this one record.
#pragma once

#include <array>
#include <vector>

#include "ffgl/qs/frame_clock.h"
#include "ffgl/qs/plugin.h"
#include "framework/fields/helper_fields.h"
#include "framework/gpu/viewport.h"
#include "framework/parameter_table.h"
#include "framework/pipeline/frame_geometry.h"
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

struct FrameRecord {
    FrameSettings settings;
    std::vector<float> values;  // every parameter's frame value, for the main program's uniforms
    Viewport viewport;          // the host's: where the frame's output goes
    FrameGeometry geometry;     // render scale and working size, from the viewport
    int fieldHeight = 0;        // the fields are kFieldWidth x this, after the viewport's aspect
    ClockReading clock;         // the kit's clock and the host's time
    float beatClock = 0.0f;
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
