/*
 * Checks a run's output paths before anything is written. Each folder must exist, or be the one
 * the run will make, and must be writable; no output may repeat another or overwrite an input; and
 * an existing file is replaced only when overwriting is allowed. ReadFiles records inputs by
 * canonical path and keeps the first 64 paths for equivalence tests. OutputCheck keeps the
 * canonical outputs claimed so far, so each output is checked against those registered by earlier
 * calls. Sequences are compared by the frame numbers their pattern yields.
 */
#include "player/output_check.h"

#include "player/pending_files.h"

#include <system_error>

namespace fx::player {
namespace {

// Small enough to compare each output with each input as files (hard links included).
constexpr size_t kFileByFileLimit = 64;

// weakly_canonical accepts paths that do not exist yet; on any error the lexically normalised path
// is used instead.
std::filesystem::path canonicalOf(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path.lexically_normal() : canonical;
}

}  // namespace

void ReadFiles::add(const std::string& path) {
    const std::filesystem::path file = std::filesystem::u8path(path);
    canonical_.insert(canonicalOf(file));
    // Past the limit, inputs are matched only by canonical path, since holds tests each kept path
    // with equivalent.
    if (paths_.size() < kFileByFileLimit) paths_.push_back(file);
}

bool ReadFiles::holds(const std::filesystem::path& path) const {
    if (canonical_.count(canonicalOf(path))) return true;
    std::error_code ec;
    for (const std::filesystem::path& read : paths_)
        if (std::filesystem::equivalent(read, path, ec)) return true;
    return false;
}

void OutputCheck::willMake(const std::string& folder) { madeFolder_ = canonicalOf(std::filesystem::u8path(folder)); }

bool OutputCheck::checkFolder(const std::string& option, const std::string& path, std::string& error) const {
    const std::filesystem::path folder = std::filesystem::u8path(path).parent_path();
    std::error_code ec;
    // An empty parent means the current folder, which skips the existence test.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        // A folder the run will create passes without the writability test, because it does not
        // exist yet.
        if (!madeFolder_.empty() && canonicalOf(folder) == madeFolder_) return true;
        error = option + " '" + path + "': there is no folder '" + folder.u8string() + "'; make it first";
        return false;
    }
    std::string reason;
    if (PendingFiles::canWriteIn(folder.u8string(), reason)) return true;
    error = option + " '" + path + "': cannot write into the folder '" + (folder.empty() ? "." : folder.u8string()) +
            "' (" + reason + ")";
    return false;
}

bool OutputCheck::checkFile(const std::string& option, const std::string& path, std::string& error) {
    const std::filesystem::path file = std::filesystem::u8path(path);
    // insert fails when the canonical path is already claimed, which also catches the same file
    // named two ways.
    if (!written_.insert(canonicalOf(file)).second) {
        error = option + " '" + path + "' is also another output of this run; give each its own name";
        return false;
    }
    return checkExisting(option, file, error);
}

bool OutputCheck::checkExisting(const std::string& option, const std::filesystem::path& file, std::string& error) const {
    std::error_code ec;
    // A file that does not exist yet needs no further checks; inputs, folders and the overwrite
    // flag matter only for existing files.
    if (!std::filesystem::exists(file, ec)) return true;
    const std::string path = file.u8string();
    if (reads_.holds(file)) {
        error = option + " '" + path + "' is an input of this run; write to another file";
        return false;
    }
    if (std::filesystem::is_directory(file, ec)) {
        error = option + " '" + path + "' is a folder; give a file name";
        return false;
    }
    if (!overwrite_) {
        error = option + " '" + path + "' exists; add -y to replace it, or choose another name";
        return false;
    }
    return true;
}

bool OutputCheck::check(const std::string& option, const std::string& path, std::string& error) {
    return checkFolder(option, path, error) && checkFile(option, path, error);
}

bool OutputCheck::checkSequence(const std::string& option, const SequencePattern& pattern, std::optional<int> frames,
                                std::string& error) {
    if (!checkFolder(option, pattern.text(), error)) return false;
    const std::filesystem::path folder = canonicalOf(std::filesystem::u8path(pattern.text()).parent_path());
    auto written = [&](const std::filesystem::path& name) {
        const std::optional<int> number = pattern.numberOf(name.u8string());
        // Frame numbers count from 1, and with no frame count every number the pattern matches
        // counts.
        return number && *number >= 1 && (!frames || *number <= *frames);
    };
    // An earlier single output in the same folder whose name the pattern would produce conflicts
    // with the sequence.
    for (const std::filesystem::path& other : written_)
        if (other.parent_path() == folder && written(other.filename())) {
            error = option + " '" + pattern.text() + "' also writes '" + other.u8string() +
                    "', another output of this run; give each its own name";
            return false;
        }
    // The folder's files rather than every name the sequence will write: a long render of a
    // still would otherwise look up a million names.
    std::error_code ec;
    // An error while listing the folder ends the loop, and the sequence is accepted.
    for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
        if (written(entry->path().filename()) && !checkExisting(option, entry->path(), error)) return false;
    return true;
}

}  // namespace fx::player
