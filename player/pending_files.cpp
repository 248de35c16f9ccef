/*
 * Manages temporary output files named final path, marker, process id and suffix. reserve hands
 * out one such name per final path. The first time it sees a folder, it deletes leftovers there
 * whose writing process no longer runs. commit renames every reserved file to its final name, and
 * the destructor deletes whatever is still reserved. canWriteIn probes a folder by creating and
 * deleting a file under such a name.
 */
#include "player/pending_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace fx::player {
namespace {

const std::string kMarker = ".ffgl-render-";
const std::string kSuffix = ".partial";

long currentProcessId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

// A process that exists but belongs to another user still counts as running: EPERM from kill with
// signal 0, or access denied from OpenProcess.
bool processIsRunning(long processId) {
#ifdef _WIN32
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
#endif
}

}  // namespace

PendingFiles::~PendingFiles() {
    std::error_code ignored;
    for (const auto& [temporary, final] : files_) std::filesystem::remove(std::filesystem::u8path(temporary), ignored);
}

std::string PendingFiles::temporaryName(const std::string& finalPath, long processId) {
    return finalPath + kMarker + std::to_string(processId) + kSuffix;
}

std::optional<long> PendingFiles::writerOf(const std::string& fileName) {
    // Parses from the end: the name must end in the suffix, and rfind takes the last marker before
    // it, with at least one character between. "clip.mp4.ffgl-render-1234.partial" gives 1234.
    if (fileName.size() <= kSuffix.size() || fileName.compare(fileName.size() - kSuffix.size(), kSuffix.size(), kSuffix))
        return std::nullopt;
    const size_t digitsEnd = fileName.size() - kSuffix.size();
    const size_t marker = fileName.rfind(kMarker, digitsEnd);
    if (marker == std::string::npos || marker + kMarker.size() == digitsEnd) return std::nullopt;
    const std::string digits = fileName.substr(marker + kMarker.size(), digitsEnd - marker - kMarker.size());
    // At most nine digits, so std::stol cannot overflow.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::stol(digits);
}

bool PendingFiles::canWriteIn(const std::string& folder, std::string& reason) {
    const std::filesystem::path probe =
        std::filesystem::u8path(folder.empty() ? "." : folder) / temporaryName("write-test", currentProcessId());
    // errno is cleared so a value left by an earlier call is not reported as this failure.
    errno = 0;
    if (!std::ofstream(probe, std::ios::binary)) {
        reason = errno ? std::strerror(errno) : "it refuses new files";
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return true;
}

void PendingFiles::removeStaleFiles(const std::string& folder) {
    if (!cleanedFolders_.insert(folder).second) return;
    std::error_code ec;
    const std::filesystem::path directory = std::filesystem::u8path(folder.empty() ? "." : folder);
    for (std::filesystem::directory_iterator entry(directory, ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::optional<long> writer = writerOf(entry->path().filename().u8string());
        // Files of this process and of live processes are left alone; only those whose writer is
        // gone are removed, ignoring errors.
        if (!writer || *writer == currentProcessId() || processIsRunning(*writer)) continue;
        std::error_code ignored;
        std::filesystem::remove(entry->path(), ignored);
    }
}

std::string PendingFiles::reserve(const std::string& finalPath) {
    for (const auto& [temporary, final] : files_)
        if (final == finalPath) return temporary;
    // For a bare "clip.mp4" parent_path is empty, which removeStaleFiles treats as the current
    // folder.
    removeStaleFiles(std::filesystem::u8path(finalPath).parent_path().u8string());
    files_.emplace_back(temporaryName(finalPath, currentProcessId()), finalPath);
    return files_.back().first;
}

bool PendingFiles::commit(std::string& error) {
    // Renames in order and stops at the first failure: earlier files keep their final names, and
    // the rest stay in files_ for the destructor to remove.
    for (const auto& [temporary, final] : files_) {
        std::error_code ec;
        std::filesystem::rename(std::filesystem::u8path(temporary), std::filesystem::u8path(final), ec);
        if (ec) {
            error = "cannot write '" + final + "': " + ec.message();
            return false;
        }
    }
    files_.clear();
    return true;
}

}  // namespace fx::player
