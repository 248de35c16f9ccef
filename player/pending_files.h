// Output written under temporary names and renamed into place only when the whole render
// succeeded, so a failed or interrupted run leaves no partial output behind.
#pragma once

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

    // The temporary name to write `finalPath` under.
    std::string reserve(const std::string& finalPath);
    // Renames every reserved file to its final name.
    bool commit(std::string& error);

private:
    std::vector<std::pair<std::string, std::string>> files_;  // temporary, final
};

}  // namespace fx::player
