#include "player/sequence_pattern.h"

#include <cctype>

namespace fx::player {

bool SequencePattern::looksLikePattern(const std::string& text) {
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
    if (static_cast<int>(digits.size()) < digits_) digits.insert(0, digits_ - digits.size(), '0');
    return prefix_ + digits + suffix_;
}

}  // namespace fx::player
