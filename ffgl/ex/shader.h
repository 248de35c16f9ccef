// A linked GLSL program, shared per GL context through the process-wide program registry.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "ffgl/ex/gl.h"

namespace ffglex {

struct RegistryEntry;

// One line per failure: "<prefix><info log>" to the debugger output (then "\n") and to stdout.
void ReportShaderError(const char* prefix, const std::string& infoLog);

class FFGLShader {
public:
    FFGLShader() = default;
    ~FFGLShader() = default;  // GL objects are released by FreeGLResources, never here
    FFGLShader(const FFGLShader&) = delete;
    FFGLShader& operator=(const FFGLShader&) = delete;

    // Builds on the current context, releasing what the program held first. An empty vertex
    // text fails; an empty geometry text means none; an empty fragment text is allowed only
    // with transform-feedback varyings.
    bool Compile(const std::string& vertex, const std::string& fragment);
    bool Compile(const std::string& vertex, const std::string& geometry, const std::string& fragment,
                 const std::vector<std::string>& varyings = {});
    void FreeGLResources();

    bool IsReady() const { return program != 0; }
    GLuint GetGLID() const { return program; }

    // Uniforms by name on the currently bound program; an unknown name does nothing.
    GLint FindUniform(const char* name);
    void Set(const char* name, float x);
    void Set(const char* name, float x, float y);
    void Set(const char* name, float x, float y, float z);
    void Set(const char* name, float x, float y, float z, float w);
    void Set(const char* name, int value);

private:
    GLuint program = 0;
    RegistryEntry* entry = nullptr;  // set while the program is shared through the registry
    std::unordered_map<std::string, GLint> uniformCache;
};

}  // namespace ffglex
