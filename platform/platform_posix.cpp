// POSIX side of platform.h: EGL for the context handle, the C++ clocks, getenv, stdio.
#include "platform/platform.h"

#include <EGL/egl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace fx::platform {

GLContextHandle currentGLContext() {
    // EGL_NO_CONTEXT is a null pointer, so "none current" maps to nullptr.
    return eglGetCurrentContext();
}

// The text is ignored, so a null pointer is accepted as well.
void debuggerOutput(const char*) {}

int64_t wallClockNanoseconds() {
    using namespace std::chrono;
    // Follows the system time, so it can step backwards when the time is set.
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t monotonicNanoseconds() {
    using namespace std::chrono;
    // The steady clock's epoch is unspecified: only differences between two readings mean
    // anything.
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's struct rather than a shared static one; on failure the zeroed struct is
    // returned.
    localtime_r(&now, &local);
    return local;
}

std::optional<std::string> environmentVariable(const char* name) {
    // A null name gives nullopt without calling getenv; the value is copied at once.
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string documentsFolder() {
    const std::string documents = environmentVariable("XDG_DOCUMENTS_DIR").value_or("");
    // Used as set, without checking that the folder exists.
    if (!documents.empty()) return documents;
    const std::string home = environmentVariable("HOME").value_or("");
    return home.empty() ? std::string() : home + "/Documents";
}

bool pathExists(const std::string& path) {
    struct stat status;
    // stat follows links, so a dangling link counts as missing.
    return stat(path.c_str(), &status) == 0;
}

bool appendToFile(const std::string& path, std::string_view bytes) {
    // Creates the file when absent, in binary mode so bytes are written unchanged.
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write; either failure gives false.
    return std::fclose(file) == 0 && written;
}

}  // namespace fx::platform
