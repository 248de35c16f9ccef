#include "framework/fields/motion_field.h"

namespace fx {

void MotionField::bind(PassScope& pass, const MotionSettings& settings) {
    pass.texture(1, "prevTex", temporal.current().texture())
        .set("sens", settings.sens)
        .set("decay", settings.decay)
        .set("warm", temporal.warm());
}

}  // namespace fx
