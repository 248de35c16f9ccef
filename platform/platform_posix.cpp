// POSIX side of platform.h: EGL for the context handle, the C++ clocks, getenv.
#include "platform/platform.h"

#include <EGL/egl.h>

#include <chrono>
#include <cstdlib>

namespace fx::platform {

GLContextHandle currentGLContext() {
    // EGL_NO_CONTEXT is a null pointer, so "none current" maps to nullptr.
    return eglGetCurrentContext();
}

void debuggerOutput(const char*) {}

int64_t wallClockNanoseconds() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t monotonicNanoseconds() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace fx::platform
