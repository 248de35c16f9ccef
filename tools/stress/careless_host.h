// A fuzzer that plays a careless host: random plugMain calls with random codes, indexes and
// values, null pointers where a pointer is passed, extreme viewports, odd input textures, host
// times that stall, jump back or are NaN, and instances made and released at random. After every
// call the host contract is checked; at the end every GL object the plug-in made must be gone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>

#include "tools/stress/gl_census.h"
#include "tools/stress/stress_host.h"

namespace fx::stress {

struct FuzzOptions {
    uint64_t seed = 1;
    uint64_t calls = 2000;
    size_t maxInstances = 4;
    // Frames on tall or huge viewports, which cost seconds each; past this, such frames become resizes.
    uint64_t costlyFrames = std::numeric_limits<uint64_t>::max();
    FILE* trace = nullptr;  // when set, every call is written here before it is made
};

struct FuzzReport {
    uint64_t calls = 0;
    uint64_t instancesMade = 0;
    uint64_t framesRendered = 0;  // PROCESS_OPENGL calls that succeeded
    uint64_t costlyFrames = 0;
    GLObjectCount before, after;  // live objects before the run and after its clean-up
    FaultLog faults;
};

// Runs on the host's context, which must be current; leaves the module initialised.
FuzzReport fuzzCarelessly(const player::ModuleHost& host, const FuzzOptions& options);

}  // namespace fx::stress
