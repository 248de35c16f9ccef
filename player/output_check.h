// Checks made on every path a render will write before its first frame, so a finished render
// is never lost to a bad path and no run writes over its own input or, unasked, over an
// existing file.
#pragma once

#include "player/sequence_pattern.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fx::player {

// The files a render reads, compared with outputs as the files they name: through symbolic and
// hard links and other spellings of the path.
class ReadFiles {
public:
    void add(const std::string& path);
    bool holds(const std::filesystem::path& path) const;

private:
    std::set<std::filesystem::path> canonical_;
    std::vector<std::filesystem::path> paths_;
};

class OutputCheck {
public:
    OutputCheck(const ReadFiles& reads, bool overwrite) : reads_(reads), overwrite_(overwrite) {}

    // A folder the run makes before writing (the demo's), so outputs in it pass.
    void willMake(const std::string& folder);

    // `option` names the argument in messages ("-o", "--sheet"). False with a one-line reason
    // when the folder is missing, the path is a folder, an input, another output of this run,
    // or an existing file without overwrite.
    bool check(const std::string& option, const std::string& path, std::string& error);
    // A sequence's folder, and the files it will write, numbered from 1 to `frames` (any number
    // for a stream of unknown length); the run's other outputs are checked first.
    bool checkSequence(const std::string& option, const SequencePattern& pattern, std::optional<int> frames,
                       std::string& error);

private:
    bool checkFolder(const std::string& option, const std::string& path, std::string& error) const;
    bool checkFile(const std::string& option, const std::string& path, std::string& error);
    bool checkExisting(const std::string& option, const std::filesystem::path& file, std::string& error) const;

    const ReadFiles& reads_;
    bool overwrite_;
    std::set<std::filesystem::path> written_;
    std::filesystem::path madeFolder_;
};

}  // namespace fx::player
