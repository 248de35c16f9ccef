#include "framework/fields/motion_field.h"

namespace fx {

bool MotionField::makeTargets(int width, int height) {
    if (!fieldPair.create(width, height, TargetFormat::RGBA16F))
        return false;
    fieldPair.clear(0, 0, 0, 0);
    warmUp.restart();
    return true;
}

void MotionField::bind(FieldPass& pass, const MotionSettings& settings) {
    pass.texture(1, "prevTex", fieldPair.current().texture())
        .set("sens", settings.sens)
        .set("decay", settings.decay)
        .set("warm", warmUp.uniform());
}

void MotionField::advance() {
    fieldPair.flip();
    warmUp.step();
}

}  // namespace fx
