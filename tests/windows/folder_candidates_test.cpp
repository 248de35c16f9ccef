// Run under Wine by ./build.sh windows: the performance log's folder candidates from OneDrive,
// USERPROFILE and PUBLIC keep a user name outside the ANSI code page, and the candidate found
// through them reaches the file calls intact. Prints one line; exit status 1 on a fault.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/perf/perf_log_switch.h"
#include "platform/platform.h"

namespace {

std::string utf8(const std::wstring& wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
    return text;
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH] = {};
    if (GetTempPathW(MAX_PATH, temp) == 0) {
        std::puts("folder candidates: no temporary folder");
        return 1;
    }
    // Cyrillic, Greek and Chinese: no single ANSI code page holds them all.
    const std::wstring oneDrive = std::wstring(temp) + L"\u0416\u0430\u043d\u043d\u0430 \u03a9 \u4e2d\u6587";
    const std::wstring profile = L"C:\\Users\\\u0416\u0430\u043d\u043d\u0430";
    const std::wstring shared = L"C:\\Users\\\u516c\u5171";
    SetEnvironmentVariableW(L"OneDrive", oneDrive.c_str());
    SetEnvironmentVariableW(L"USERPROFILE", profile.c_str());
    SetEnvironmentVariableW(L"PUBLIC", shared.c_str());

    // The marker where the OneDrive candidate points.
    const std::wstring folders[] = {oneDrive, oneDrive + L"\\Documents", oneDrive + L"\\Documents\\KyvFX"};
    for (const std::wstring& folder : folders) CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring marker = folders[2] + L"\\perf_on";
    CloseHandle(CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));

    const std::vector<std::string> expected = {utf8(oneDrive) + "\\Documents\\KyvFX\\",
                                               utf8(profile) + "\\Documents\\KyvFX\\",
                                               utf8(shared) + "\\Documents\\KyvFX\\"};
    std::vector<std::string> found = fx::candidateFolders("", fx::platform::environmentVariable, '\\');
    const bool same = found == expected;
    const bool markerSeen = same && fx::platform::pathExists(found[0] + "perf_on");

    DeleteFileW(marker.c_str());
    for (int i = 2; i >= 0; --i) RemoveDirectoryW(folders[i].c_str());

    if (!same) {
        std::puts("folder candidates: the environment's folders came back changed:");
        for (const std::string& folder : found) std::printf("  %s\n", folder.c_str());
        return 1;
    }
    if (!markerSeen) {
        std::puts("folder candidates: the marker in the OneDrive candidate was not found");
        return 1;
    }
    std::puts("folder candidates: OneDrive, USERPROFILE and PUBLIC kept their non-ASCII names");
    return 0;
}
