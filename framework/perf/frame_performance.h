// An instance's side of the performance instrumentation: its performance log and its hold on
// the pass timer. Both are off by default and then cost a clock read and a few branches a frame.
#pragma once

#include "framework/perf/pass_timer.h"
#include "framework/perf/perf_log.h"

namespace fx {

class FramePerformance {
public:
    FramePerformance() : passTimer(PassTimer::process()) {}
    // With the instance's context current (see ffgl/ex/context_objects.h): lets go of the pass timer.
    ~FramePerformance();
    FramePerformance(const FramePerformance&) = delete;
    FramePerformance& operator=(const FramePerformance&) = delete;

    void beginFrame() { log.beginFrame(); }
    void startGroup(PassGroup group);
    // The pass-time report, then the log's end of frame with the host viewport and render scale.
    void endFrame(int width, int height, float scale);

private:
    PerfLog log;
    PassTimer& passTimer;
    bool holdsPassTimer = false;
};

}  // namespace fx
