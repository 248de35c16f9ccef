/*
 * Formats and writes one instance's performance log. beginFrame checks the switch at most every
 * kCheckSeconds and starts a fresh window when logging turns on. It then makes the timestamps if
 * needed, collects pairs that have arrived, and writes a begin timestamp into the current ring
 * slot. endFrame writes the matching end, marks the slot pending and moves to the next slot, and
 * adds the frame's CPU time. Once kWindowSeconds have passed, it appends a line and restarts the
 * window. release drops the GL queries, and the next logging frame makes them again.
 */
#include "framework/perf/perf_log.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "ffgl/plugin/plugin_info.h"
#include "framework/perf/perf_system.h"

namespace fx {

std::string formatPerfLogLine(const PerfLogLine& line) {
    const char* format =
        "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n";
    const double percent = static_cast<double>(line.scale) * 100.0;
    // The first snprintf with a null buffer only measures. The buffer gets one extra byte for the
    // terminator snprintf writes, and pop_back removes it afterward.
    const int length = std::snprintf(nullptr, 0, format, line.dateTime.c_str(), line.pluginName.c_str(), line.width,
                                     line.height, percent, line.fps, line.gpuAverage, line.gpuMax, line.cpuAverage,
                                     line.cpuMax);
    // A negative length means an encoding error, and an empty string is returned.
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, line.dateTime.c_str(), line.pluginName.c_str(), line.width,
                  line.height, percent, line.fps, line.gpuAverage, line.gpuMax, line.cpuAverage, line.cpuMax);
    text.pop_back();
    return text;
}

std::string registeredPluginName() {
    const CFFGLPluginInfo* record = CFFGLPluginInfo::Registered();
    if (record == nullptr) return std::string();
    const auto& name = record->GetPluginInfo()->PluginName;  // no terminator when all 16 are used
    // Stops at the first NUL, or at the array's end when all 16 characters are used.
    return std::string(name, std::find(std::begin(name), std::end(name), '\0'));
}

PerfLog::PerfLog() : PerfLog(PerfLogSwitch::process(), std::make_unique<GLFrameTimestamps>()) {}

PerfLog::PerfLog(PerfLogSwitch& logSwitch, std::unique_ptr<FrameTimestamps> timestamps)
    : logSwitch(logSwitch), timestamps(std::move(timestamps)) {}

void PerfLog::beginFrame() {
    const double now = logSwitch.system().monotonicSeconds();
    // nextCheck starts at 0, so the first frame always asks the switch.
    if (now >= nextCheck) {
        nextCheck = now + PerfLogSwitch::kCheckSeconds;
        const PerfLogState look = logSwitch.refresh(now);
        folder = look.folder;
        if (!look.on) {
            logging = false;
            return;
        }
        // Only an off-to-on change starts a new window, so figures from before logging stopped are
        // not mixed in.
        if (!logging) startWindow(now);
        logging = true;
    } else if (!logging) {
        return;
    }
    frameStart = now;
    if (!timestamps->made()) {
        timestamps->make();
        // Fresh queries have no results outstanding, so any old pending flags would make reads on
        // queries never written.
        pending.fill(false);
    }
    collectArrivedTimestamps();
    // If the slot still waits for its last pair (all kSlots frames in flight), this frame writes
    // no begin, and endFrame skips the end too.
    if (!pending[slot]) timestamps->writeBegin(slot);
}

void PerfLog::collectArrivedTimestamps() {
    for (int i = 0; i < FrameTimestamps::kSlots; ++i) {
        uint64_t begin = 0;
        uint64_t end = 0;
        if (!pending[i] || !timestamps->read(i, begin, end)) continue;
        pending[i] = false;
        // A pair whose end is not after its begin counts as no sample.
        if (begin >= end) continue;
        const double gpuMs = static_cast<double>(end - begin) / 1e6;
        ++gpuSamples;
        gpuTotal += gpuMs;
        gpuMax = std::max(gpuMax, gpuMs);
    }
}

void PerfLog::endFrame(int width, int height, float scale) {
    if (!logging) return;
    const double now = logSwitch.system().monotonicSeconds();
    // A slot still in flight at the start of the frame leaves this frame untimed on the GPU.
    if (!pending[slot]) {
        timestamps->writeEnd(slot);
        pending[slot] = true;
        // The slot cycles 0, 1, 2, 3, 0.
        slot = (slot + 1) % FrameTimestamps::kSlots;
    }
    const double cpuMs = (now - frameStart) * 1000.0;
    ++frames;
    cpuTotal += cpuMs;
    cpuMax = std::max(cpuMax, cpuMs);
    if (now < nextWrite) return;
    writeLine(now, width, height, scale);
    startWindow(now);
}

void PerfLog::writeLine(double now, int width, int height, float scale) {
    PerfSystem& system = logSwitch.system();
    PerfLogLine line;
    line.dateTime = system.localDateTime();
    line.pluginName = registeredPluginName();
    line.width = width;
    line.height = height;
    line.scale = scale;
    // The 0.001 s floor keeps the division finite. For example, 300 frames over 5.0 s gives 60
    // fps.
    line.fps = frames / std::max(now - windowStart, 0.001);
    // -1 marks a window in which no GPU pair arrived.
    line.gpuAverage = gpuSamples > 0 ? gpuTotal / gpuSamples : -1.0;
    line.gpuMax = gpuMax;
    // The max keeps the division defined when frames is zero.
    line.cpuAverage = cpuTotal / std::max(frames, 1);
    line.cpuMax = cpuMax;
    // An unwritable log only drops the line.
    system.appendToFile(folder + "perf.log", formatPerfLogLine(line));
}

void PerfLog::startWindow(double now) {
    nextWrite = now + kWindowSeconds;
    windowStart = now;
    frames = 0;
    gpuSamples = 0;
    cpuTotal = cpuMax = gpuTotal = gpuMax = 0.0;
}

void PerfLog::release() {
    timestamps->release();
    pending.fill(false);
}

}  // namespace fx
