// Windows side of platform.h.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <sys/stat.h>

#include <cstdio>

namespace fx::platform {

namespace {

// UTF-8 to UTF-16; text that is not valid UTF-8 is read in the ANSI code page instead.
std::wstring widePath(const std::string& path) {
    if (path.empty()) return std::wstring();
    for (const UINT codePage : {UINT(CP_UTF8), UINT(CP_ACP)}) {
        const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int size = static_cast<int>(path.size());
        const int length = MultiByteToWideChar(codePage, flags, path.data(), size, nullptr, 0);
        if (length <= 0) continue;
        std::wstring wide(static_cast<size_t>(length), L'\0');
        if (MultiByteToWideChar(codePage, flags, path.data(), size, wide.data(), length) == length) return wide;
    }
    return std::wstring();
}

std::string utf8Text(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.resize(static_cast<size_t>(length) - 1);  // the terminator
    return text;
}

}  // namespace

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

std::tm localTimeNow() {
    SYSTEMTIME local;
    GetLocalTime(&local);
    std::tm broken{};
    broken.tm_year = local.wYear - 1900;
    broken.tm_mon = local.wMonth - 1;
    broken.tm_mday = local.wDay;
    broken.tm_hour = local.wHour;
    broken.tm_min = local.wMinute;
    broken.tm_sec = local.wSecond;
    broken.tm_wday = local.wDayOfWeek;
    broken.tm_isdst = -1;
    return broken;
}

std::optional<std::string> environmentVariable(const char* name) {
    if (!name) return std::nullopt;
    const std::wstring wideName = widePath(name);
    if (wideName.empty()) return std::nullopt;
    // The process environment, not the C runtime's copy of it, and in UTF-16: the ANSI call
    // turns a user name outside the code page into '?'. A zero length is either "not set" or
    // an empty value; only the error code tells them apart.
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(length, L'\0');
    length = GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    value.resize(length);
    return utf8Text(value.c_str());
}

std::string documentsFolder() {
    // Looked up at run time: the DLL then imports only what every Windows has loaded anyway,
    // and a host without the shell still loads it.
    using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    constexpr int kPersonalFolder = 0x0005;  // CSIDL_PERSONAL
    constexpr DWORD kCurrentPath = 0;        // SHGFP_TYPE_CURRENT
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell) return std::string();
    std::string folder;
    const auto getFolderPath =
        reinterpret_cast<GetFolderPath>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
    wchar_t path[MAX_PATH] = {};
    if (getFolderPath && SUCCEEDED(getFolderPath(nullptr, kPersonalFolder, nullptr, kCurrentPath, path)))
        folder = utf8Text(path);
    FreeLibrary(shell);
    return folder;
}

bool pathExists(const std::string& path) {
    const std::wstring wide = widePath(path);
    struct _stat64 status;
    return !wide.empty() && _wstat64(wide.c_str(), &status) == 0;
}

bool appendToFile(const std::string& path, std::string_view bytes) {
    const std::wstring wide = widePath(path);
    if (wide.empty()) return false;
    FILE* file = _wfopen(wide.c_str(), L"ab");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace fx::platform
