/*
 * Advances per-frame time from either the host's time or the wall clock, and counts bars from the
 * host's bar phase.
 */
#include "ffgl/qs/frame_clock.h"

#include <cmath>

#include "platform/platform.h"

namespace fx {

namespace {
// Host time wraps here so that float time keeps its precision in long shows.
constexpr double hostTimeWrapSeconds = 4096.0;
// A host that jumps forward must not make effects leap.
constexpr float maxHostDeltaSeconds = 0.25f;
}  // namespace

FrameClock::FrameClock() : FrameClock(platform::wallClockNanoseconds()) {}

FrameClock::FrameClock(int64_t startNanoseconds) : start(startNanoseconds) {}

void FrameClock::setBeatInfo(float beatsPerMinute, float barPhase) {
    tempo = beatsPerMinute;
    phase = barPhase;
}

void FrameClock::update() { update(platform::wallClockNanoseconds(), alwaysFollowsHost || followsHostTime()); }

void FrameClock::update(int64_t wallNowNanoseconds, bool followHostTime) {
    ++frameCount;
    if (followHostTime) {
        const float t = static_cast<float>(std::fmod(hostSeconds, hostTimeWrapSeconds));
        const float d = t - lastTime;
        // Held to 0..0.25: a host going from 10.0 to 12.0 gives 0.25, and a wrap from 4095.9 to
        // 1.0 (host 4097.0) gives 0.
        deltaSeconds = d > maxHostDeltaSeconds ? maxHostDeltaSeconds : (d > 0.0f ? d : 0.0f);
        timeSeconds = t;
    } else {
        // Nanoseconds since start become seconds; this delta is not clamped.
        const float t = static_cast<float>(wallNowNanoseconds - start) / 1000000.0f / 1000.0f;
        deltaSeconds = t - lastTime;
        timeSeconds = t;
    }
    lastTime = timeSeconds;
}

bool FrameClock::followsHostTime() {
    // Only whether the variable is set counts, not its value.
    static const bool follows = platform::environmentVariable("FX_DEMO_CLOCK").has_value();
    return follows;
}

float BeatClock::advance(float barPhase) {
    // A drop of more than half a bar means the phase wrapped: 0.95 then 0.05 adds a bar and
    // returns 1.05.
    if (lastBarPhase - 0.5f > barPhase) barCounter += 1.0f;
    lastBarPhase = barPhase;
    return barCounter + barPhase;
}

}  // namespace fx
