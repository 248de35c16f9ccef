/*
 * Resolves typed text to a candidate index in stages of growing looseness, stopping at the first
 * stage with any hit. When no stage matches, it suggests the nearest name by edit distance, or
 * nothing if every name is too far away.
 */
#include "player/name_match.h"

#include <algorithm>
#include <cctype>

namespace fx::player {
namespace {

// Levenshtein distance kept in one row: row[j] holds the cost of a's first i characters against
// b's first j, and diagonal holds the previous row's row[j-1]. "kitten" against "sitting" gives 3.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The candidates one of whose names passes `test`.
template <typename Test>
std::vector<size_t> candidatesWhere(const std::vector<std::vector<std::string>>& candidates, Test&& test) {
    std::vector<size_t> found;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (std::any_of(candidates[i].begin(), candidates[i].end(), test)) found.push_back(i);
    return found;
}

}  // namespace

std::string normalisedName(const std::string& name) {
    std::string normalised;
    for (const char c : name)
        if (c != ' ' && c != '_') normalised += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return normalised;
}

NameMatch matchName(const std::vector<std::vector<std::string>>& candidates, const std::string& text) {
    NameMatch match;
    const std::string wanted = normalisedName(text);
    const auto exact = candidatesWhere(candidates, [&](const std::string& name) { return name == text; });
    const auto equal = candidatesWhere(candidates, [&](const std::string& name) { return normalisedName(name) == wanted; });
    const auto starting = candidatesWhere(candidates, [&](const std::string& name) {
        // Empty text matches no start here, since every name would start with it.
        return !wanted.empty() && normalisedName(name).rfind(wanted, 0) == 0;
    });
    // Two or more hits in a stage report ambiguity at once, so a looser stage never breaks the
    // tie.
    for (const std::vector<size_t>* found : {&exact, &equal, &starting}) {
        if (found->size() == 1) {
            match.found = found->front();
            return match;
        }
        if (found->size() > 1) {
            match.ambiguous = *found;
            return match;
        }
    }
    // A suggestion further away than this would be a guess, not a likely typing slip.
    size_t best = std::max<size_t>(2, wanted.size() / 2) + 1;
    for (size_t i = 0; i < candidates.size(); ++i)
        for (const std::string& name : candidates[i]) {
            const size_t distance = editDistance(normalisedName(name), wanted);
            if (distance < best) best = distance, match.nearest = i;
        }
    return match;
}

}  // namespace fx::player
