/*
 * Checks, after a plug-in call, that the current GL context is back in the state the host expects.
 * violations first drains pending GL errors. It then compares each listed integer state with its
 * required value, the framebuffer bindings and viewport with the host's, every texture unit's
 * bindings with zero, and a few capabilities and masks. Checker collects one message per mismatch.
 * The one state it changes, the active texture unit, is put back, and pluginMessages hands over
 * what the plug-in logged meanwhile.
 */
#include "player/host_contract.h"

#include "player/plugin_log.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

namespace fx::player {
namespace {

// One state to read with glGetIntegerv, the name used in messages and the value the contract
// requires.
struct Expectation {
    GLenum pname;
    const char* name;
    GLint expected;
    bool isEnum = false;  // shown in hex
};

std::string hex(GLint value) {
    char text[16];
    // Negative values print as their unsigned bit pattern, with at least four hex digits.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

std::string rectangle(const GLint r[4]) {
    return "(" + std::to_string(r[0]) + ", " + std::to_string(r[1]) + ", " + std::to_string(r[2]) + ", " +
           std::to_string(r[3]) + ")";
}

class Checker {
public:
    // where prefixes the message, as in "texture unit 3: GL_TEXTURE_BINDING_2D is 7, expected 0";
    // actual starts at 0 in case the query writes nothing.
    void integer(const Expectation& e, const std::string& where = "") {
        GLint actual = 0;
        glGetIntegerv(e.pname, &actual);
        if (actual != e.expected)
            report(where + e.name + " is " + describe(e, actual) + ", expected " + describe(e, e.expected));
    }
    void enabled(GLenum capability, const char* name, bool expected) {
        // The GL_TRUE result is compared with expected, and any disagreement is reported.
        if ((glIsEnabled(capability) == GL_TRUE) != expected)
            report(std::string(name) + " is " + (expected ? "disabled" : "enabled") + ", expected " +
                   (expected ? "enabled" : "disabled"));
    }
    void report(std::string line) { lines_.push_back(std::move(line)); }
    // Moves the collected messages out; meant to be called once, at the end.
    std::vector<std::string> take() { return std::move(lines_); }

private:
    static std::string describe(const Expectation& e, GLint value) { return e.isEnum ? hex(value) : std::to_string(value); }
    std::vector<std::string> lines_;
};

// GL_DEPTH_WRITEMASK is read as an integer here and compared with GL_TRUE.
const Expectation kDefaults[] = {
    {GL_CURRENT_PROGRAM, "GL_CURRENT_PROGRAM", 0},
    {GL_ACTIVE_TEXTURE, "GL_ACTIVE_TEXTURE", GL_TEXTURE0, true},
    {GL_VERTEX_ARRAY_BINDING, "GL_VERTEX_ARRAY_BINDING", 0},
    {GL_ARRAY_BUFFER_BINDING, "GL_ARRAY_BUFFER_BINDING", 0},
    {GL_ELEMENT_ARRAY_BUFFER_BINDING, "GL_ELEMENT_ARRAY_BUFFER_BINDING", 0},
    {GL_UNIFORM_BUFFER_BINDING, "GL_UNIFORM_BUFFER_BINDING", 0},
    {GL_PIXEL_PACK_BUFFER_BINDING, "GL_PIXEL_PACK_BUFFER_BINDING", 0},
    {GL_PIXEL_UNPACK_BUFFER_BINDING, "GL_PIXEL_UNPACK_BUFFER_BINDING", 0},
    {GL_DRAW_INDIRECT_BUFFER_BINDING, "GL_DRAW_INDIRECT_BUFFER_BINDING", 0},
    {GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, "GL_TRANSFORM_FEEDBACK_BUFFER_BINDING", 0},
    {GL_RENDERBUFFER_BINDING, "GL_RENDERBUFFER_BINDING", 0},
    {GL_BLEND_EQUATION_RGB, "GL_BLEND_EQUATION_RGB", GL_FUNC_ADD, true},
    {GL_BLEND_EQUATION_ALPHA, "GL_BLEND_EQUATION_ALPHA", GL_FUNC_ADD, true},
    {GL_BLEND_SRC_RGB, "GL_BLEND_SRC_RGB", GL_ONE, true},
    {GL_BLEND_SRC_ALPHA, "GL_BLEND_SRC_ALPHA", GL_ONE, true},
    {GL_BLEND_DST_RGB, "GL_BLEND_DST_RGB", GL_ZERO, true},
    {GL_BLEND_DST_ALPHA, "GL_BLEND_DST_ALPHA", GL_ZERO, true},
    {GL_DEPTH_FUNC, "GL_DEPTH_FUNC", GL_LESS, true},
    {GL_DEPTH_WRITEMASK, "GL_DEPTH_WRITEMASK", GL_TRUE},
    {GL_FRONT_FACE, "GL_FRONT_FACE", GL_CCW, true},
};

// Checked on every texture unit; a nonzero name on any unit is reported.
const Expectation kTextureBindings[] = {
    {GL_TEXTURE_BINDING_1D, "GL_TEXTURE_BINDING_1D", 0},
    {GL_TEXTURE_BINDING_2D, "GL_TEXTURE_BINDING_2D", 0},
    {GL_TEXTURE_BINDING_3D, "GL_TEXTURE_BINDING_3D", 0},
    {GL_TEXTURE_BINDING_1D_ARRAY, "GL_TEXTURE_BINDING_1D_ARRAY", 0},
    {GL_TEXTURE_BINDING_2D_ARRAY, "GL_TEXTURE_BINDING_2D_ARRAY", 0},
    {GL_TEXTURE_BINDING_RECTANGLE, "GL_TEXTURE_BINDING_RECTANGLE", 0},
    {GL_TEXTURE_BINDING_CUBE_MAP, "GL_TEXTURE_BINDING_CUBE_MAP", 0},
    {GL_TEXTURE_BINDING_BUFFER, "GL_TEXTURE_BINDING_BUFFER", 0},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE, "GL_TEXTURE_BINDING_2D_MULTISAMPLE", 0},
    {GL_SAMPLER_BINDING, "GL_SAMPLER_BINDING", 0},
};

// Walks every texture unit; restores the active unit afterwards.
void checkTextureUnits(Checker& checker) {
    // The starting values stand if a query writes nothing, so 16 units are walked in that case.
    GLint active = GL_TEXTURE0, units = 16;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    for (GLint unit = 0; unit < units; ++unit) {
        // Switching units is what lets each unit's bindings be read; GL_ACTIVE_TEXTURE itself has
        // already been checked against GL_TEXTURE0 in kDefaults before this runs.
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        for (const Expectation& binding : kTextureBindings)
            checker.integer(binding, "texture unit " + std::to_string(unit) + ": ");
    }
    // Puts back the unit that was active on entry, so the check leaves it as found.
    glActiveTexture(static_cast<GLenum>(active));
}

}  // namespace

std::vector<std::string> HostContract::violations() const {
    Checker checker;
    // An error left pending would be blamed on the host's next call.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        checker.report("GL error " + hex(static_cast<GLint>(error)) + " was left pending");

    // Errors are drained first, so only those left by earlier calls are reported, and the active
    // unit is checked here before checkTextureUnits moves it.
    for (const Expectation& e : kDefaults) checker.integer(e);
    // Both the draw and the read binding must be the host's framebuffer.
    const GLint framebuffer = static_cast<GLint>(hostFramebuffer_);
    checker.integer({GL_DRAW_FRAMEBUFFER_BINDING, "GL_DRAW_FRAMEBUFFER_BINDING", framebuffer});
    checker.integer({GL_READ_FRAMEBUFFER_BINDING, "GL_READ_FRAMEBUFFER_BINDING", framebuffer});
    checkTextureUnits(checker);

    checker.enabled(GL_BLEND, "GL_BLEND", false);
    checker.enabled(GL_DEPTH_TEST, "GL_DEPTH_TEST", false);
    checker.enabled(GL_CULL_FACE, "GL_CULL_FACE", false);
    checker.enabled(GL_SCISSOR_TEST, "GL_SCISSOR_TEST", false);
    checker.enabled(GL_STENCIL_TEST, "GL_STENCIL_TEST", false);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // All four viewport values must equal the host's exactly.
    const GLint expected[4] = {GLint(hostViewport_.x), GLint(hostViewport_.y), GLint(hostViewport_.width),
                               GLint(hostViewport_.height)};
    if (!std::equal(viewport, viewport + 4, expected))
        checker.report("GL_VIEWPORT is " + rectangle(viewport) + ", expected " + rectangle(expected));

    GLboolean colourMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    // Every channel of the colour write mask must be true.
    if (!colourMask[0] || !colourMask[1] || !colourMask[2] || !colourMask[3])
        checker.report("GL_COLOR_WRITEMASK is not all true");

    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    // Only the first returned value is compared; the array keeps GL_FILL wherever the query writes
    // nothing.
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    if (polygonMode[0] != GL_FILL) checker.report("GL_POLYGON_MODE is " + hex(polygonMode[0]) + ", expected GL_FILL");
    return checker.take();
}

// Takes from the process-wide plug-in log, so each call returns only what arrived since the
// previous one.
std::vector<std::string> HostContract::pluginMessages() { return PluginLog::process().take(); }

}  // namespace fx::player
