// The debris clock and the per-frame seed, advanced once per active debris frame.
#pragma once

#include <cmath>

namespace fx {

class DebrisClock {
public:
    // Returns this frame's seed.
    float advance(float frameInterval) {
        ptime = std::fmod(ptime + frameInterval, kWrap);
        // Only the count modulo 9973 reaches the seed, so keeping just that never overflows.
        counter = (counter + 1) % kSeedPeriod;
        return static_cast<float>(counter) * 0.61803f + 1.0f;
    }
    float seconds() const { return ptime; }

private:
    static constexpr float kWrap = 4096.0f;
    static constexpr int kSeedPeriod = 9973;
    float ptime = 0.0f;
    int counter = 0;
};

}  // namespace fx
