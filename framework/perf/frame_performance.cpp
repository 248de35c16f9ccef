#include "framework/perf/frame_performance.h"

#include "ffgl/ex/context_objects.h"

namespace fx {

// The log's timestamps go with it. A dropped hold stays: the timer forgets a context that is gone.
FramePerformance::~FramePerformance() {
    if (holdsPassTimer && !ffglex::DroppedNames::Active()) passTimer.letGo();
}

void FramePerformance::startGroup(PassGroup group) {
    if (!passTimer.on()) return;
    if (!holdsPassTimer) {
        passTimer.hold();
        holdsPassTimer = true;
    }
    passTimer.start(group);
}

void FramePerformance::endFrame(int width, int height, float scale) {
    passTimer.report();
    log.endFrame(width, height, scale);
}

}  // namespace fx
