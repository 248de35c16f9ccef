// Numbered picture files named by a printf-style pattern, such as "frames/%04d.png".
#pragma once

#include <optional>
#include <string>

namespace fx::player {

class SequencePattern {
public:
    // Whether the text names a sequence rather than one file: it holds a '%' conversion.
    static bool looksLikePattern(const std::string& text);
    // One "%d" or "%0Nd" (N up to 9) and any number of "%%"; nullopt with the reason otherwise.
    static std::optional<SequencePattern> parse(const std::string& text, std::string& error);

    std::string path(int number) const;
    // The number of a file in the pattern's folder, by its name ("0005.png" of "in/%04d.png").
    std::optional<int> numberOf(const std::string& fileName) const;
    const std::string& text() const { return text_; }

private:
    SequencePattern(std::string text, std::string prefix, int digits, std::string suffix)
        : text_(std::move(text)), prefix_(std::move(prefix)), digits_(digits), suffix_(std::move(suffix)) {}
    std::string text_, prefix_;
    int digits_;
    std::string suffix_;
};

}  // namespace fx::player
