#include "framework/perf/frame_performance.h"

namespace fx {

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

void FramePerformance::release() {
    log.release();
    if (holdsPassTimer) passTimer.letGo();
    holdsPassTimer = false;
}

}  // namespace fx
