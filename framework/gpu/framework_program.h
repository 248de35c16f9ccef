// The framework's own pass programs share one vertex shader that draws the full-screen quad.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ffgl/ex/shader.h"
#include "shaders/shader_texts.h"

namespace fx {

// The first line of a framework program that is made of pieces none of which starts with it.
constexpr std::string_view kGlslVersionLine = "#version 410 core\n";

inline bool buildFrameworkProgram(ffglex::FFGLShader& program, std::string_view fragmentText) {
    return program.Compile(std::string(shaders::framework_vertex), std::string(fragmentText));
}

inline std::string joined(const std::vector<std::string_view>& parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

// A fragment program made of GLSL pieces, in order.
inline bool buildFrameworkProgram(ffglex::FFGLShader& program, const std::vector<std::string_view>& fragmentParts) {
    return buildFrameworkProgram(program, joined(fragmentParts));
}

// The same build started, to be finished with the program's Finish.
inline bool startFrameworkProgram(ffglex::FFGLShader& program, const std::vector<std::string_view>& fragmentParts) {
    return program.StartCompile(std::string(shaders::framework_vertex), joined(fragmentParts));
}

}  // namespace fx
