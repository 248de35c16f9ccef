// Builds the main-pass program text from an effect's fragment code: the framework's switches,
// prologue and guarded math, then the library, the effect and the framework main(), with calls
// of the fragile built-ins sent to their guarded versions.
#pragma once

#include <string>
#include <string_view>

namespace fx {

struct ProgramFlags {
    bool genericInertia;
    bool make3D;
    bool motionReveal;
};

// The four FX_ switches. No newline after the last value: the prologue starts with one.
std::string programDefines(const ProgramFlags& flags);

// The effect code as the framework main() expects it: its first "void main()" becomes
// fxMainKyv(), and every i_uv reads the displaced coordinate fxUV instead.
std::string prepareEffectCode(std::string_view fragmentCode);

// Every call of `name` becomes a call of `replacement`: the name must not continue an
// identifier or member access, and only blanks may stand between it and its "(".
std::string rewriteCalls(std::string_view text, std::string_view name, std::string_view replacement);

// All guarded-math rules, in their fixed order.
std::string rewriteSafeMath(std::string_view text);

// define block + prologue + safe-math block + rewritten (library + effect + framework main).
std::string assembleEffectProgram(std::string_view fragmentCode, const ProgramFlags& flags);

}  // namespace fx
