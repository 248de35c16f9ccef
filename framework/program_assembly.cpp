/*
 * Assembles the main program's text by plain text scanning: named pieces are joined and filled,
 * the effect's entry point and i_uv are renamed, and calls of fragile built-ins are sent to their
 * fx-prefixed versions. Every rewrite goes through replaceOccurrences with a predicate that judges
 * each occurrence. The guarded-math rewrite runs over the body only, after the effect code is
 * inserted into it, so the head keeps its text as written.
 */
#include "framework/program_assembly.h"

#include "framework/glsl_constants.h"
#include "framework/gpu/framework_program.h"
#include "shaders/shader_texts.h"

namespace fx {
namespace {

struct CallRule {
    std::string_view name;
    std::string_view replacement;
};

// log2 needs its own rule: under the log rule the digit after the name disqualifies it.
constexpr CallRule safeMathRules[] = {
    {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},               {"atan", "fxAtan"},           {"log2", "fxLog2"},
    {"log", "fxLog"},
};

// A letter, digit, underscore or dot before a name makes it part of a longer identifier or a
// member access, as in mysqrt or v.sqrt.
bool continuesName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.';
}

// Scans `text` for `needle` and replaces each occurrence that `qualifies` accepts. The predicate
// sees the output so far (whose last character precedes the occurrence) and the text after the
// needle. A replaced occurrence resumes the search after the inserted text, a rejected one
// character after its start.
template <class Qualifies>
std::string replaceOccurrences(std::string_view text, std::string_view needle, std::string_view replacement,
                               Qualifies qualifies) {
    std::string out;
    // An eighth more room, for replacements that are longer than the names they replace.
    out.reserve(text.size() + text.size() / 8);
    size_t pos = 0;
    for (size_t hit = text.find(needle); hit != std::string_view::npos; hit = text.find(needle, pos)) {
        out.append(text, pos, hit - pos);
        const size_t end = hit + needle.size();
        // out holds the text up to the hit, so its last character is the one just before the
        // needle.
        if (qualifies(std::string_view(out), text.substr(end))) {
            out.append(replacement);
            pos = end;
        } else {
            // Only the first character is copied, so an occurrence that starts inside the rejected
            // one is still found.
            out.push_back(text[hit]);
            pos = hit + 1;
        }
    }
    // The tail after the last occurrence, or the whole text when there is none.
    out.append(text, pos);
    return out;
}

bool isCallOfName(std::string_view before, std::string_view after) {
    // An empty prefix means the name starts the text, which counts as a boundary.
    if (!before.empty() && continuesName(before.back())) return false;
    // "sqrt (x)" qualifies, but "sqrt" followed by a newline before "(" does not, and a name at
    // the text's end never does.
    const size_t open = after.find_first_not_of(" \t");
    return open != std::string_view::npos && after[open] == '(';
}

}  // namespace

std::string programDefines(const ProgramFlags& flags) {
    auto bit = [](bool on) { return on ? "1" : "0"; };
    // FX_BRAND is always 0, whatever the flags.
    return std::string("#define FX_GENERIC_INERTIA ") + bit(flags.genericInertia) + "\n#define FX_MAKE_3D " +
           bit(flags.make3D) + "\n#define FX_MOTION_REVEAL " + bit(flags.motionReveal) + "\n#define FX_VOLUME_3D " +
           bit(flags.volume3D) + "\n#define FX_BRAND 0";
}

std::string prepareEffectCode(std::string_view fragmentCode) {
    std::string code(fragmentCode);
    constexpr std::string_view entry = "void main()";
    // Only the first occurrence is renamed, and only when spelt exactly "void main()".
    if (const size_t at = code.find(entry); at != std::string::npos) code.replace(at, entry.size(), "void fxMainKyv()");
    // The predicate accepts every hit, so i_uv inside a longer name is replaced as well.
    return replaceOccurrences(code, "i_uv", "fxUV", [](std::string_view, std::string_view) { return true; });
}

std::string rewriteCalls(std::string_view text, std::string_view name, std::string_view replacement) {
    return replaceOccurrences(text, name, replacement, isCallOfName);
}

std::string rewriteSafeMath(std::string_view text) {
    std::string out(text);
    // Each rule runs over the previous rule's output. An inserted fx name cannot match a later
    // rule, since the letters before it continue an identifier.
    for (const CallRule& rule : safeMathRules) out = rewriteCalls(out, rule.name, rule.replacement);
    return out;
}

std::string assembleEffectProgram(std::string_view fragmentCode, const ProgramFlags& flags) {
    const std::string defines = programDefines(flags);
    const std::string effect = prepareEffectCode(fragmentCode);
    // The head gets only the defines; the body is filled with the effect and then rewritten, so
    // the effect's own calls are guarded too.
    return programText(shaders::programs::main_head(), {{"defines", defines}}) +
           rewriteSafeMath(programText(shaders::programs::main_body(), {{"effect", effect}}));
}

std::string programText(const std::vector<shaders::ProgramPiece>& pieces, FilledPieces filled) {
    std::string text;
    for (const shaders::ProgramPiece& piece : pieces) {
        // A piece without a fill name adds its text; "version" and "constants" are filled by the
        // framework.
        if (piece.filled.empty())
            text += piece.text;
        else if (piece.filled == "version")
            text += kGlslVersionLine;
        else if (piece.filled == "constants")
            text += glslConstants();
        // Every piece is checked against the whole list, so a name given twice adds both texts,
        // and a name no piece asks for adds nothing.
        for (const auto& [name, filler] : filled)
            if (piece.filled == name)
                text += filler;
    }
    return text;
}

}  // namespace fx
