// One instance's performance log: frame rate, GPU time of the whole frame (from timestamps that
// are never waited for) and CPU time of the render hook, appended to "perf.log" as one line
// every five seconds while the process-wide switch is on.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "framework/perf/frame_timestamps.h"
#include "framework/perf/perf_log_switch.h"

namespace fx {

struct PerfLogLine {
    std::string dateTime;
    std::string pluginName;
    int width = 0;
    int height = 0;
    float scale = 1.0f;
    double fps = 0.0;
    double gpuAverage = -1.0;  // -1: no GPU figure arrived in the window
    double gpuMax = 0.0;
    double cpuAverage = 0.0;
    double cpuMax = 0.0;
};

std::string formatPerfLogLine(const PerfLogLine& line);

// The plug-in's name as its information record holds it (16 characters at most).
std::string registeredPluginName();

class PerfLog {
public:
    static constexpr double kWindowSeconds = 5.0;

    PerfLog();  // the process's switch and GL timestamps
    PerfLog(PerfLogSwitch& logSwitch, std::unique_ptr<FrameTimestamps> timestamps);

    // Called once per frame after the host viewport is read.
    void beginFrame();
    // Called last in the frame, with the host viewport's size and the render scale.
    void endFrame(int width, int height, float scale);
    // GL clean-up: the timestamps go; the next frame that logs makes them again.
    void release();

    bool enabled() const { return logging; }

private:
    void collectArrivedTimestamps();
    void startWindow(double now);
    void writeLine(double now, int width, int height, float scale);

    PerfLogSwitch& logSwitch;
    std::unique_ptr<FrameTimestamps> timestamps;
    bool logging = false;
    std::array<bool, FrameTimestamps::kSlots> pending{};
    int slot = 0;
    double nextCheck = 0.0;
    double frameStart = 0.0;
    double nextWrite = 0.0;
    double windowStart = 0.0;
    double cpuTotal = 0.0;
    double cpuMax = 0.0;
    double gpuTotal = 0.0;
    double gpuMax = 0.0;
    int frames = 0;
    int gpuSamples = 0;
    std::string folder;
};

}  // namespace fx
