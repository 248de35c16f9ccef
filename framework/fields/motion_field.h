// The low-resolution motion field: fresh luma change, a spreading and fading trail, luma.
// The mask field's input pass draws it, reading the input once for both fields.
#pragma once

#include "framework/fields/temporal_field.h"
#include "framework/gpu/pass_scope.h"

namespace fx {

struct MotionSettings {
    float sens = 0.6f;   // Motion_Sens
    float decay = 0.9f;  // the decay factor
};

class MotionField {
public:
    bool makeTargets(int width, int height) { return temporal.create(width, height, TargetFormat::RGBA16F); }

    // The target the input pass draws this frame, and what its program reads of the motion field.
    const RenderTarget& next() { return temporal.next(); }
    void bind(PassScope& pass, const MotionSettings& settings);
    // After the input pass: the target drawn becomes the field.
    void advance() { temporal.advance(); }

    const RenderTarget& field() { return temporal.current(); }

private:
    TemporalField temporal;
};

}  // namespace fx
