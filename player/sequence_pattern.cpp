/*
 * Parses a printf-style frame pattern into the text before and after its one number conversion
 * plus a zero-padding width. The result then renders paths from numbers and reads numbers back
 * from file names. The constructor is private, so every SequencePattern comes from a successful
 * parse.
 */
#include "player/sequence_pattern.h"

#include <algorithm>
#include <cctype>

namespace fx::player {

bool SequencePattern::looksLikePattern(const std::string& text) {
    // "%%" is skipped as an escaped percent, and a lone '%' as the last character does not count.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

std::optional<SequencePattern> SequencePattern::parse(const std::string& text, std::string& error) {
    std::string before, after;
    int digits = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        // Text before the conversion goes to `before` and the rest to `after`, with "%%" becoming
        // one '%' in either. "frames/%04d.png" gives "frames/", width 4 and ".png".
        std::string& out = digits < 0 ? before : after;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t end = i + 1;
        int width = 0;
        if (end < text.size() && text[end] == '0') {
            ++end;
            if (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) width = text[end++] - '0';
        }
        // Rejects a second conversion, a missing 'd', and "%0d" or "%00d", whose zero gives no
        // width. "%5d" fails too, since only a '0' may come before the width digit.
        if (digits >= 0 || end >= text.size() || text[end] != 'd' || (text[i + 1] == '0' && width == 0)) {
            error = "'" + text + "' is not a sequence pattern: use one %d or %0Nd, for example frames/%04d.png";
            return std::nullopt;
        }
        digits = width;
        i = end;
    }
    if (digits < 0) {
        error = "'" + text + "' holds no frame number: use %d or %0Nd, for example frames/%04d.png";
        return std::nullopt;
    }
    return SequencePattern(text, before, digits, after);
}

std::string SequencePattern::path(int number) const {
    std::string digits = std::to_string(number);
    // Numbers wider than the pattern are not cut: with %04d, 12345 gives "12345".
    if (static_cast<int>(digits.size()) < digits_) digits.insert(0, digits_ - digits.size(), '0');
    return prefix_ + digits + suffix_;
}

std::optional<int> SequencePattern::numberOf(const std::string& fileName) const {
    const size_t slash = prefix_.find_last_of("/\\");
    const std::string namePrefix = slash == std::string::npos ? prefix_ : prefix_.substr(slash + 1);
    // Only the file-name part of the prefix is compared, and a suffix holding a slash, with the
    // number in a folder name, matches nothing.
    if (fileName.size() <= namePrefix.size() + suffix_.size() || fileName.compare(0, namePrefix.size(), namePrefix) ||
        fileName.compare(fileName.size() - suffix_.size(), suffix_.size(), suffix_) ||
        suffix_.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    const std::string digits = fileName.substr(namePrefix.size(), fileName.size() - namePrefix.size() - suffix_.size());
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    const int number = std::stoi(digits);
    // "00005.png" is no file of "%04d.png", which names number 5 "0005.png".
    const std::string expected = path(number);
    if (expected.size() < fileName.size() || expected.compare(expected.size() - fileName.size(), fileName.size(), fileName))
        return std::nullopt;
    return number;
}

}  // namespace fx::player
