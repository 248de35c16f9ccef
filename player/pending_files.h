// Output written under temporary names and renamed into place only when the whole render
// succeeded, so a failed or interrupted run leaves no partial output behind. A temporary name
// carries the writer's process id, so a later run can tell a file left by a killed run (whose
// process is gone) from one another run is still writing, and removes only the former.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fx::player {

class PendingFiles {
public:
    PendingFiles() = default;
    // Removes every temporary file that was not committed.
    ~PendingFiles();
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;

    // The temporary name to write `finalPath` under, the same for every call with that path.
    // The first call for a folder removes the temporary files that dead runs left in it.
    std::string reserve(const std::string& finalPath);
    // Renames every reserved file to its final name.
    bool commit(std::string& error);

    // "clip.mp4.ffgl-render-1234.partial" for process 1234.
    static std::string temporaryName(const std::string& finalPath, long processId);
    // The process that wrote a temporary file, if `fileName` is one of ours.
    static std::optional<long> writerOf(const std::string& fileName);
    // Whether files can be made in `folder` ("" is the current one): one is made there under a
    // temporary name and removed, so permissions, read-only file systems and the platform all
    // have their say; false with the system's reason.
    static bool canWriteIn(const std::string& folder, std::string& reason);

private:
    void removeStaleFiles(const std::string& folder);

    std::vector<std::pair<std::string, std::string>> files_;  // temporary, final
    std::set<std::string> cleanedFolders_;
};

}  // namespace fx::player
