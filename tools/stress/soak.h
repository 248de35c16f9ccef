// A soak: many frames through a few instances with parameters moving every frame, resizes, and
// instances released and made again, as through a long show. GL objects and resident memory
// are measured after a warm-up and at the end, both times in the same settled state.
//
// The warm-up makes every instance anew halfway, as each measurement does, and churns on. Under
// Wine the driver's heap is glibc's, which the Windows side cannot trim: it keeps the pages that
// fragmentation leaves free, and after every instance is made anew at once it grows for about a
// thousand frames of churn, then stays flat. Measured before that, the start is low and the end
// reports a leak that is none. Linux trims the heap before measuring and keeps the same rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/stress/gl_census.h"
#include "tools/stress/stress_host.h"

namespace fx::stress {

struct SoakOptions {
    uint64_t frames = 10000;  // after the warm-up
    uint64_t seed = 1;
    size_t instances = 2;         // the first lives from the start measurement to the end one
    uint64_t remakeEvery = 250;   // frames between releasing one instance and making a new one
    uint64_t resizeEvery = 50;    // frames between resizes of one instance
    uint64_t warmUpFrames = 2000; // frames before the start measurement
    size_t residentGrowthLimit = 8u << 20;
};

struct SoakMeasure {
    GLObjectCount objects;
    size_t residentBytes = 0;
};

struct SoakReport {
    uint64_t frames = 0;  // PROCESS_OPENGL calls after the warm-up, the instances taking turns
    uint64_t warmUpFrames = 0;
    uint64_t instancesMade = 0;
    uint64_t resizes = 0;
    uint64_t parameterChanges = 0;
    SoakMeasure start, end;
    GLObjectCount before, after;  // before any instance, and after the last one is released
    FaultLog faults;
};

// Runs on the host's context, which must be current.
SoakReport soak(const player::ModuleHost& host, const SoakOptions& options);

}  // namespace fx::stress
