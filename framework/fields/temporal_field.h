// A field that reads its own last frame: a pass reads current() and draws next(), then
// advance() makes what it drew current. For two frames after its targets are made (or its
// warm-up restarted) the pass is told, through warm(), that the last frame is not there yet.
#pragma once

#include <algorithm>

#include "framework/gpu/render_target.h"

namespace fx {

class TemporalField {
public:
    // (Re)makes both targets cleared to 0 (a pass may sample the current one before the warm-up
    // is over) and restarts the warm-up. On failure neither exists.
    bool create(int width, int height, TargetFormat format) {
        if (!pair.create(width, height, format))
            return false;
        pair.clear(0, 0, 0, 0);
        restartWarmUp();
        return true;
    }
    void release() { pair.release(); }
    bool exists() const { return pair.exists(); }
    bool hasSize(int width, int height) const { return pair.hasSize(width, height); }

    const RenderTarget& current() { return pair.current(); }
    // Before advance(): the target to draw; after it: the frame before the current one.
    const RenderTarget& next() { return pair.other(); }

    // The `warm` uniform: 0 while the last frame is not valid yet.
    float warm() const { return warmedUp() ? 1.0f : 0.0f; }
    bool warmedUp() const { return framesLeft <= 0; }
    void restartWarmUp() { framesLeft = kWarmUpFrames; }
    // `frames` of the warm-up went by before the targets were made.
    void warmUpPassed(int frames) { framesLeft = std::max(0, framesLeft - frames); }

    // After the pass drew next(): it becomes current.
    void advance() {
        pair.flip();
        if (framesLeft > 0)
            --framesLeft;
    }

private:
    static constexpr int kWarmUpFrames = 2;
    PingPongPair pair;
    int framesLeft = kWarmUpFrames;
};

}  // namespace fx
