// The framework's own pass programs share one vertex shader that draws the full-screen quad.
#pragma once

#include <string>
#include <string_view>

#include "ffgl/ex/shader.h"
#include "shaders/shader_texts.h"

namespace fx {

inline bool buildFrameworkProgram(ffglex::FFGLShader& program, std::string_view fragmentText) {
    return program.Compile(std::string(shaders::framework_vertex), std::string(fragmentText));
}

}  // namespace fx
