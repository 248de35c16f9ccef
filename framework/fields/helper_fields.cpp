#include "framework/fields/helper_fields.h"

namespace fx {

bool HelperFields::buildPrograms() {
    return maskField.buildMaskPrograms() &&
           (!features.motionField || motionField.buildProgram()) &&
           bodyPhysics.buildProgram() &&
           maskField.buildSmoothingPrograms() &&
           (!features.genericInertia || bodyPhysics.buildInertiaProgram());
}

bool HelperFields::ensureTargets(int width, int height) {
    if (width == fieldWidth && height == fieldHeight && maskField.targetsExist())
        return true;
    fieldWidth = 0;
    fieldHeight = 0;
    if (!makeTargets(width, height))
        return false;
    fieldWidth = width;
    fieldHeight = height;
    return true;
}

bool HelperFields::makeTargets(int width, int height) {
    return maskField.makeTargets(width, height) &&
           (!features.motionField || motionField.makeTargets(width, height)) &&
           bodyPhysics.makeTargets(width, height, features.genericInertia);
}

void HelperFields::release() {
    maskField.release();
    motionField.release();
    bodyPhysics.release();
    fieldWidth = 0;
    fieldHeight = 0;
}

}  // namespace fx
