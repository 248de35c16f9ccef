#include "player/pending_files.h"

#include <filesystem>
#include <system_error>

namespace fx::player {

PendingFiles::~PendingFiles() {
    std::error_code ignored;
    for (const auto& [temporary, final] : files_) std::filesystem::remove(std::filesystem::u8path(temporary), ignored);
}

std::string PendingFiles::reserve(const std::string& finalPath) {
    files_.emplace_back(finalPath + ".partial", finalPath);
    return files_.back().first;
}

bool PendingFiles::commit(std::string& error) {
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
