/*
 * Hands the mask input pass what the motion program reads: the previous motion frame, the
 * sensitivity, the decay and the warm-up flag.
 */
#include "framework/fields/motion_field.h"

#include "framework/gpu/texture_units.h"

namespace fx {

void MotionField::bind(PassScope& pass, const MotionSettings& settings) {
    pass.texture(units::kPreviousMotion, "prevTex", temporal.current().texture())
        .set("sens", settings.sens)
        .set("decay", settings.decay)
        .set("warm", temporal.warm());
}

}  // namespace fx
