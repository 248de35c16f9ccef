// An instance's side of the performance instrumentation: its performance log and its hold on
// the pass timer. Both are off by default and then cost a clock read and a few branches a frame.
#pragma once

#include "framework/perf/pass_timer.h"
#include "framework/perf/perf_log.h"

namespace fx {

class FramePerformance {
public:
    FramePerformance() : passTimer(PassTimer::process()) {}

    void beginFrame() { log.beginFrame(); }
    void startGroup(PassGroup group);
    // The pass-time report, then the log's end of frame with the host viewport and render scale.
    void endFrame(int width, int height, float scale);
    // GL clean-up, with the instance's context current.
    void release();

private:
    PerfLog log;
    PassTimer& passTimer;
    bool holdsPassTimer = false;
};

}  // namespace fx
