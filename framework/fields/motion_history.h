// The full-resolution history of change between consecutive smoothed inputs, which the motion
// reveal reads. Its targets are made on first need, only while the reveal is on.
#pragma once

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/fields/smoothed_input.h"
#include "framework/fields/temporal_field.h"

namespace fx {

// The fraction of a trail that survives one frame: Motion_Decay is what survives 1/60 s.
float decayFactor(float motionDecay, float previousInterval);

class MotionHistory {
public:
    // At GL initialisation, with the other field programs: switching the reveal on builds nothing.
    bool buildProgram();
    // Makes missing targets (RGBA8) at width x height. True when the pass can run.
    bool makeReady(int width, int height);
    // A frame of the reveal whose targets are made later: the history's first frames draw that
    // nothing moved, as the reveal reads while there is no history, so it counts toward the
    // warm-up of the targets to come.
    void waitForTargets() { framesWithoutTargets += temporal.exists() ? 0 : 1; }
    void releaseTargets() { temporal.release(); }
    void restartWarmUp() {
        temporal.restartWarmUp();
        framesWithoutTargets = 0;
    }

    void run(SmoothedInput& input, float motionSens, float decay, ffglex::FFGLScreenQuad& quad);

    // The current history, or nullptr while there is none.
    const RenderTarget* field() { return temporal.exists() ? &temporal.current() : nullptr; }

private:
    ffglex::FFGLShader program;
    TemporalField temporal;
    int framesWithoutTargets = 0;
};

}  // namespace fx
