// The clock values every frame receives: time, deltaTime, frame, tempo and bar phase.
#pragma once

#include <cstdint>

namespace fx {

// The clock as one frame reads it.
struct ClockReading {
    float time = 0.0f;
    float deltaTime = 0.0f;
    int frame = 0;
    float bpm = 120.0f;
    float barPhase = 0.0f;
    double hostTime = 0.0;  // seconds, as the host last sent it
};

class FrameClock {
public:
    FrameClock();                                 // the time base starts now (wall clock)
    explicit FrameClock(int64_t startNanoseconds);

    void setHostTime(double seconds) { hostSeconds = seconds; }
    // This clock follows the host's time whatever FX_DEMO_CLOCK says, as repeatable as a render.
    void followHostTime() { alwaysFollowsHost = true; }
    void setBeatInfo(float beatsPerMinute, float barPhase);

    // Once per frame, before anything is drawn. The host-time switch is read from the
    // environment (FX_DEMO_CLOCK) once per process.
    void update();
    void update(int64_t wallNowNanoseconds, bool followHostTime);

    double hostTime() const { return hostSeconds; }
    float time() const { return timeSeconds; }
    float deltaTime() const { return deltaSeconds; }
    int frame() const { return frameCount; }
    float bpm() const { return tempo; }
    float barPhase() const { return phase; }
    ClockReading reading() const { return {timeSeconds, deltaSeconds, frameCount, tempo, phase, hostSeconds}; }

    static bool followsHostTime();  // the process-wide switch

private:
    double hostSeconds = 0.0;
    float tempo = 120.0f;
    float phase = 0.0f;
    float timeSeconds = 0.0f;
    float deltaSeconds = 0.0f;
    float lastTime = 0.0f;
    int frameCount = 0;
    int64_t start;
    bool alwaysFollowsHost = false;
};

// Counts the host's bars from the bar phase seen by each main pass.
class BeatClock {
public:
    float advance(float barPhase);  // returns beatClock
private:
    float barCounter = 0.0f;
    float lastBarPhase = 0.0f;
};

}  // namespace fx
