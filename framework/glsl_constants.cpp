/*
 * Writes the shared C++ constants as GLSL declaration text once, on the first call. It then hands
 * out views of that single static string, so every program text that includes it gets identical
 * lines.
 */
#include "framework/glsl_constants.h"

#include <charconv>
#include <string>

namespace fx {

namespace {

std::string declaration(const char* name, int value) {
    return "const int " + std::string(name) + " = " + std::to_string(value) + ";\n";
}

// The shortest text that reads back as the same float, so the shaders see the value exactly.
std::string declaration(const char* name, float value) {
    // 32 characters is more than any shortest float form needs, so to_chars fits, and its end
    // pointer bounds the text.
    char digits[32];
    std::string text(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    // A whole number prints with no point; for example, 0.0f prints "0", which becomes "0.0" so
    // GLSL reads it as a float literal.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return "const float " + std::string(name) + " = " + text + ";\n";
}

std::string declarations() {
    // The leading newline separates these lines from the define block, which ends without one.
    return "\n" + declaration("kInertiaOnAbove", kInertiaOnAbove) + declaration("kStudio3DOnAbove", kStudio3DOnAbove) +
           declaration("kMotionModeOnAbove", kMotionModeOnAbove) + declaration("kMotionOnAbove", kMotionOnAbove) +
           declaration("kVolume3DOnAbove", kVolume3DOnAbove) + declaration("kInertiaDiscTaps", kInertiaDiscTaps) +
           declaration("kInertiaStill", kInertiaStill) + declaration("kPieceCount", kPieceCount) +
           declaration("kAtlasColumns", kAtlasColumns) + declaration("kAtlasRows", kAtlasRows) +
           declaration("kBodyVelocityScale", kBodyVelocityScale);
}

}  // namespace

std::string_view glslConstants() {
    // The function-local static is built once, and C++ makes that first initialisation
    // thread-safe.
    static const std::string text = declarations();
    return text;
}

}  // namespace fx
