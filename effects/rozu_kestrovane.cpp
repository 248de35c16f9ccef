/*
 * Declares the poster effect's six float controls, each with a default inside its range (Levels 4
 * in 2 to 8, the other five in 0 to 1). It then passes setupEffect the kestrovane text, a true
 * flag, PictureRidesBody motion, debris row 2 and mask 2.
 */
#include "effects/rozu_kestrovane.h"

#include <string>

#include "effects/effect_texts.h"

namespace {
// Row 2 of the debris materials.
constexpr int kLeafPaperRow = 2;
// Full frame, alpha mask.
constexpr int kFullFrameMask = 2;
}  // namespace

ROZU_Kestrovane::ROZU_Kestrovane() {
    using ffglqs::ParamRange;
    AddParam(ParamRange::Create("Levels", 4.0f, {2.0f, 8.0f}));
    AddParam(ParamRange::Create("Hue_Shift", 0.3f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Edges", 0.7f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Saturation", 1.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Volume_3D", 0.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Mix", 1.0f, {0.0f, 1.0f}));
    setupEffect(std::string(fx::effects::kestrovane), true, BodyMotion::PictureRidesBody, kLeafPaperRow,
                kFullFrameMask);
}
