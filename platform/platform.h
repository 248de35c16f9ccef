// The few services that differ between Windows and POSIX.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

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

// The local date and time now.
std::tm localTimeNow();

// The value of an environment variable, as UTF-8 (Windows reads it in UTF-16); an empty value
// is a value.
std::optional<std::string> environmentVariable(const char* name);

// Paths are UTF-8 text. Windows converts them to UTF-16 for the file calls, or from the ANSI
// code page when the text is not valid UTF-8.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The user's documents folder, without a trailing separator; empty when there is none.
// Windows asks the shell (SHGetFolderPathW, looked up in shell32.dll at run time); POSIX uses
// XDG_DOCUMENTS_DIR, else HOME followed by "/Documents".
std::string documentsFolder();

// A file-status call on the path succeeds.
bool pathExists(const std::string& path);

// Appends the bytes to the file, without newline translation, and closes it; false when the
// file cannot be opened or written. Never creates a folder.
bool appendToFile(const std::string& path, std::string_view bytes);

}  // namespace fx::platform
