/*
 * Turns the kit's flat vector of per-frame values into the typed settings that one frame uses.
 * find maps each table slot to the plug-in's parameter index once. read then fills the fields'
 * values and resolves the derived choices: the motion reveal, the acting program blocks and the
 * debris material row. find must precede read.
 */
#include "framework/frame_settings.h"

#include "framework/glsl_constants.h"

namespace fx {

namespace {
// "Debris" at or below this is off.
constexpr float kDebrisOff = 0.001f;
}  // namespace

bool FrameSettings::debrisOn() const { return materialRow != kNoMaterial && debris > kDebrisOff; }

void FrameSettingsReader::find(const ffglqs::Plugin& plugin, bool motionReveal, int autoMaterialRow) {
    for (const ParamSpec& spec : parameterTable())
        indexes[static_cast<std::size_t>(spec.slot)] = plugin.FindParamIndex(spec.name);
    this->motionReveal = motionReveal;
    this->autoMaterialRow = autoMaterialRow;
}

float FrameSettingsReader::value(const std::vector<float>& values, Slot slot) const {
    const int index = indexes[static_cast<std::size_t>(slot)];
    // A negative index, for a name the effect never registered, falls back to the slot's table
    // default.
    return index >= 0 ? values[static_cast<std::size_t>(index)] : paramSpec(slot).defaultValue;
}

FrameSettings FrameSettingsReader::read(const std::vector<float>& frameValues) const {
    const auto at = [&](Slot slot) { return value(frameValues, slot); };
    FrameSettings s;

    const bool reveal = motionReveal && at(Slot::MotionMode) > kMotionModeOnAbove && at(Slot::Motion) > kMotionOnAbove;
    FieldSettings& fields = s.fields;
    fields.person = at(Slot::Scope) > 0.5f;
    // With Full Frame selected, Mask_Source is ignored and the mode is 2. With Person selected,
    // the option's 0 or 1 passes through.
    fields.maskMode = fields.person ? at(Slot::MaskSource) : 2.0f;
    fields.lumaKey = at(Slot::LumaKey);
    fields.edgeSmooth = at(Slot::EdgeSmooth);
    fields.revealActive = reveal;
    fields.motionSens = at(Slot::MotionSens);
    fields.motionDecay = at(Slot::MotionDecay);
    fields.inertia = at(Slot::Inertia);

    // A block is left out only where its own test in the program would skip it.
    s.acting = {fields.inertia > kInertiaOnAbove, at(Slot::Studio3D) > kStudio3DOnAbove, reveal,
                at(Slot::Volume3D) > kVolume3DOnAbove};
    s.renderScale = static_cast<int>(at(Slot::RenderScale));

    const int material = static_cast<int>(at(Slot::Material));
    // Options after None and Auto count rows from kFirstMaterialRowOption, so the first of them is
    // row 0. Auto takes the row that find stored.
    s.materialRow = material == kMaterialNoneOption   ? kNoMaterial
                    : material == kMaterialAutoOption ? autoMaterialRow
                                                      : material - kFirstMaterialRowOption;
    s.debris = at(Slot::Debris);
    s.collide = at(Slot::Collide);
    s.ground = at(Slot::Ground);
    return s;
}

}  // namespace fx
