// The low-resolution helper fields every frame derives from the input: mask, motion and body
// physics. Owns their programs and targets and keeps the targets at the field size.
#pragma once

#include "framework/fields/body_physics.h"
#include "framework/fields/mask_field.h"
#include "framework/fields/motion_field.h"

namespace fx {

struct FieldFeatures {
    bool motionField = false;     // the effect offers motion
    bool genericInertia = false;  // the wrapper displaces the effect by the spring
};

class HelperFields {
public:
    // Which optional fields the effect has; set once, before GL initialisation.
    void enable(const FieldFeatures& enabled) { features = enabled; }

    // The GL-initialisation builds, in their fixed order; false at the first failure.
    bool buildPrograms();

    // Makes every field target for width x height unless they already exist at that size.
    // On failure the size is forgotten, so the next frame makes them all again.
    bool ensureTargets(int width, int height);
    int width() const { return fieldWidth; }
    int height() const { return fieldHeight; }

    MaskField& mask() { return maskField; }
    MotionField* motion() { return features.motionField ? &motionField : nullptr; }
    BodyPhysics& physics() { return bodyPhysics; }

    void release();

private:
    bool makeTargets(int width, int height);

    FieldFeatures features;
    MaskField maskField;
    MotionField motionField;
    BodyPhysics bodyPhysics;
    int fieldWidth = 0;
    int fieldHeight = 0;
};

}  // namespace fx
