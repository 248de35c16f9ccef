#include "framework/fields/frame_interval.h"

#include <cmath>

namespace fx {

float FrameInterval::measure(double hostSeconds) {
    // A time that is not a number would make every later interval NaN: it counts as no time.
    if (!std::isfinite(hostSeconds)) {
        dt = kDefault;
        forget();
        return dt;
    }
    const double last = lastHostSeconds;
    if (last < 0.0 || last >= hostSeconds) {
        dt = kDefault;
    } else {
        const double d = hostSeconds - last;
        dt = d < kShortest ? kShortest : d > kLongest ? kLongest : static_cast<float>(d);
    }
    lastHostSeconds = hostSeconds;
    return dt;
}

}  // namespace fx
