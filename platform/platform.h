// The few services that differ between Windows and POSIX.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fx::platform {

// Identifies the GL context current on this thread (wglGetCurrentContext / eglGetCurrentContext);
// nullptr when none is current. GL names are only meaningful together with this handle.
using GLContextHandle = const void*;
GLContextHandle currentGLContext();

// Debugger output (OutputDebugStringA); nothing on POSIX.
void debuggerOutput(const char* text);

// Nanoseconds of the system (wall) clock since its epoch.
int64_t wallClockNanoseconds();
// Nanoseconds of a steady clock, for timing.
int64_t monotonicNanoseconds();

// The value of an environment variable; an empty value is a value.
std::optional<std::string> environmentVariable(const char* name);

}  // namespace fx::platform
