// Windows side of platform.h.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace fx::platform {

GLContextHandle currentGLContext() {
    return wglGetCurrentContext();
}

void debuggerOutput(const char* text) {
    if (text) OutputDebugStringA(text);
}

int64_t wallClockNanoseconds() {
    // FILETIME counts 100 ns ticks since 1601-01-01; shift to the Unix epoch.
    constexpr int64_t kTicksFrom1601To1970 = 116444736000000000LL;
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (ticks - kTicksFrom1601To1970) * 100;
}

int64_t monotonicNanoseconds() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Split to keep the multiplication inside 64 bits.
    const int64_t seconds = now.QuadPart / frequency;
    const int64_t rest = now.QuadPart % frequency;
    return seconds * 1000000000LL + rest * 1000000000LL / frequency;
}

std::optional<std::string> environmentVariable(const char* name) {
    if (!name) return std::nullopt;
    // The process environment, not the C runtime's copy of it. A zero length is either
    // "not set" or an empty value; only the error code tells them apart.
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetEnvironmentVariableA(name, nullptr, 0);
    if (length == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::string value(length, '\0');
    length = GetEnvironmentVariableA(name, value.data(), length);
    value.resize(length);
    return value;
}

}  // namespace fx::platform
