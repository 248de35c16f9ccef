// Builds the main-pass program text from an effect's fragment code: the framework's switches,
// prologue and guarded math, then the library, the effect and the framework main(), with calls
// of the fragile built-ins sent to their guarded versions.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shaders/shader_programs.h"

namespace fx {

// Which optional blocks a main program contains. The general program has every block the
// effect may use; a variant leaves out the blocks that do not act this frame.
struct ProgramFlags {
    bool genericInertia;
    bool make3D;
    bool motionReveal;
    // The library's Volume_3D lighting; a variant leaves it out only while Volume_3D is off.
    bool volume3D = true;

    bool operator==(const ProgramFlags& other) const {
        return genericInertia == other.genericInertia && make3D == other.make3D &&
               motionReveal == other.motionReveal && volume3D == other.volume3D;
    }
    // The blocks of both.
    ProgramFlags operator&(const ProgramFlags& other) const {
        return {genericInertia && other.genericInertia, make3D && other.make3D, motionReveal && other.motionReveal,
                volume3D && other.volume3D};
    }
};

// The five FX_ switches. No newline after the last value: the prologue starts with one.
std::string programDefines(const ProgramFlags& flags);

// The effect code as the framework main() expects it: its first "void main()" becomes
// fxMainKyv(), and every i_uv reads the displaced coordinate fxUV instead.
std::string prepareEffectCode(std::string_view fragmentCode);

// Every call of `name` becomes a call of `replacement`: the name must not continue an
// identifier or member access, and only blanks may stand between it and its "(".
std::string rewriteCalls(std::string_view text, std::string_view name, std::string_view replacement);

// All guarded-math rules, in their fixed order.
std::string rewriteSafeMath(std::string_view text);

// The main program's head (as written) and body (rewritten), as shaders/programs.txt joins them
// around the define block and the prepared effect code.
std::string assembleEffectProgram(std::string_view fragmentCode, const ProgramFlags& flags);

// The pieces that the C++ fills in, by name: a name's text.
using FilledPieces = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// A program's pieces joined in their order (shaders/programs.txt): "@version" and "@constants"
// are filled in here, any other "@name" from `filled`.
std::string programText(const std::vector<shaders::ProgramPiece>& pieces, FilledPieces filled = {});

}  // namespace fx
