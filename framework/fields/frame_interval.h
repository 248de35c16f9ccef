// Seconds between this frame's host time and the previous one's, clamped so that every
// division by it stays finite.
#pragma once

namespace fx {

class FrameInterval {
public:
    static constexpr float kDefault = 1.0f / 60.0f;
    static constexpr float kShortest = 1.0f / 240.0f;
    static constexpr float kLongest = 1.0f / 15.0f;

    // Once per frame with the host's time in seconds; returns the new interval.
    float measure(double hostSeconds);
    // The interval last measured (kDefault before the first): the previous frame's, until
    // this frame measures.
    float seconds() const { return dt; }
    // The next measurement has no earlier time to go by.
    void forget() { lastHostSeconds = -1.0; }

private:
    float dt = kDefault;
    double lastHostSeconds = -1.0;
};

}  // namespace fx
