#include "framework/fields/motion_history.h"

#include <algorithm>
#include <cmath>

#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"

namespace fx {

float decayFactor(float motionDecay, float previousInterval) {
    return std::pow(std::clamp(motionDecay, 0.0f, 0.999f), 60.0f * previousInterval);
}

bool MotionHistory::buildProgram() { return buildFrameworkProgram(program, shaders::motion_history_fragment); }

bool MotionHistory::makeReady(int width, int height) {
    if (!program.IsReady())
        return false;
    // The main pass reads the history as soon as it exists, and the trail of the first frames
    // carries what it held: it starts with nothing moved.
    if (temporal.exists())
        return true;
    if (!temporal.create(width, height, TargetFormat::RGBA8))
        return false;
    temporal.warmUpPassed(framesWithoutTargets);
    framesWithoutTargets = 0;
    return true;
}

void MotionHistory::run(SmoothedInput& input, float motionSens, float decay, ffglex::FFGLScreenQuad& quad) {
    const bool bothWarm = temporal.warmedUp() && input.warmedUp();
    {
        PassScope pass(program, temporal.next());
        pass.texture(0, "curTex", input.newest().texture())
            .texture(1, "prevTex", input.previous().texture())
            .texture(2, "histTex", temporal.current().texture())
            .set("thr", 0.14f - 0.11f * motionSens)
            .set("decay", decay)
            .set("warm", bothWarm ? 1.0f : 0.0f)
            .draw(quad);
    }
    temporal.advance();
}

}  // namespace fx
