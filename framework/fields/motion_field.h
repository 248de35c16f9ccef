// The low-resolution motion field: fresh luma change, a spreading and fading trail, luma.
// The mask field's input pass draws it, reading the input once for both fields.
#pragma once

#include "framework/fields/field_pass.h"
#include "framework/fields/warm_up.h"
#include "framework/gpu/render_target.h"

namespace fx {

struct MotionSettings {
    float sens = 0.6f;   // Motion_Sens
    float decay = 0.9f;  // the decay factor
};

class MotionField {
public:
    bool makeTargets(int width, int height);  // cleared to 0, warm-up restarted

    // The target the input pass draws this frame, and what its program reads of the motion field.
    const RenderTarget& next() { return fieldPair.other(); }
    void bind(FieldPass& pass, const MotionSettings& settings);
    // After the input pass: the target drawn becomes the field.
    void advance();

    const RenderTarget& field() { return fieldPair.current(); }
    void release() { fieldPair.release(); }

private:
    PingPongPair fieldPair;
    WarmUp warmUp;
};

}  // namespace fx
