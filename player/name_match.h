// Finds what a user typed among names a plug-in gives (parameter names, option labels), as
// people type them: in any letter case, with spaces or underscores, or by a unique start.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fx::player {

struct NameMatch {
    std::optional<size_t> found;     // the index of the matching candidate
    std::vector<size_t> ambiguous;   // several candidates start with the text
    std::optional<size_t> nearest;   // no match: the candidate fewest edits away, if that is few
};

// Each candidate may carry several names (a parameter's name and display name). An exact
// name wins, then a name equal without regard to case, spaces and underscores, then a unique
// start of one.
NameMatch matchName(const std::vector<std::vector<std::string>>& candidates, const std::string& text);

// Lower case without spaces and underscores: "Hue Shift" and "hue_shift" are "hueshift".
std::string normalisedName(const std::string& name);

}  // namespace fx::player
