#include "ffgl/ex/shader.h"

#include <cstdio>

#include "ffgl/ex/program_registry.h"
#include "platform/platform.h"

namespace ffglex {

namespace {

// Room the link log is read into; the terminator takes one character of it.
constexpr GLsizei kLinkLogCapacity = 1023;
// Link failures are reported under the fragment stage's prefix.
constexpr const char* kLinkErrorPrefix = "Fragment Shader error: ";

std::string ShaderInfoLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, log.data());
    log.resize(static_cast<std::size_t>(written));
    return log;
}

std::string LinkInfoLog(GLuint program) {
    char buffer[kLinkLogCapacity] = {};
    GLsizei written = 0;
    glGetProgramInfoLog(program, kLinkLogCapacity, &written, buffer);
    return std::string(buffer, static_cast<std::size_t>(written));
}

// A compiled shader object, or 0 after reporting why not.
GLuint CompileStage(GLenum stage, const std::string& source, const char* errorPrefix) {
    const GLuint shader = glCreateShader(stage);
    if (shader == 0) {
        ReportShaderError(errorPrefix, "no shader object");
        return 0;
    }
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    ReportShaderError(errorPrefix, ShaderInfoLog(shader));
    glDeleteShader(shader);
    return 0;
}

void DeleteShaders(GLuint program, const std::vector<GLuint>& shaders) {
    for (GLuint shader : shaders) {
        if (program != 0)
            glDetachShader(program, shader);
        glDeleteShader(shader);
    }
}

// Compiles and links without touching the registry; 0 on failure, with nothing left behind.
GLuint LinkProgram(const std::string& vertex, const std::string& geometry, const std::string& fragment,
                   const std::vector<std::string>& varyings) {
    struct Stage {
        GLenum type;
        const std::string& source;
        const char* errorPrefix;
    };
    const Stage stages[] = {
        {GL_VERTEX_SHADER, vertex, "Vertex Shader error: "},
        {GL_GEOMETRY_SHADER, geometry, "Geometry Shader error: "},
        {GL_FRAGMENT_SHADER, fragment, "Fragment Shader error: "},
    };
    std::vector<GLuint> shaders;
    for (const Stage& stage : stages) {
        if (stage.source.empty())
            continue;
        const GLuint shader = CompileStage(stage.type, stage.source, stage.errorPrefix);
        if (shader == 0) {
            DeleteShaders(0, shaders);
            return 0;
        }
        shaders.push_back(shader);
    }

    const GLuint program = glCreateProgram();
    if (program == 0) {
        ReportShaderError(kLinkErrorPrefix, "no program object");
        DeleteShaders(0, shaders);
        return 0;
    }
    for (GLuint shader : shaders)
        glAttachShader(program, shader);
    if (!varyings.empty()) {
        std::vector<const char*> names;
        for (const std::string& name : varyings)
            names.push_back(name.c_str());
        glTransformFeedbackVaryings(program, static_cast<GLsizei>(names.size()), names.data(),
                                    GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(program);
    DeleteShaders(program, shaders);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return program;
    ReportShaderError(kLinkErrorPrefix, LinkInfoLog(program));
    glDeleteProgram(program);
    return 0;
}

}  // namespace

void ReportShaderError(const char* prefix, const std::string& infoLog) {
    // Drivers end their logs with a line break; the message is meant to be one line.
    std::string line = prefix + infoLog;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    fx::platform::debuggerOutput(line.c_str());
    fx::platform::debuggerOutput("\n");
    std::fputs((line + '\n').c_str(), stdout);
    std::fflush(stdout);
}

bool FFGLShader::Compile(const std::string& vertex, const std::string& fragment) {
    return Compile(vertex, std::string(), fragment);
}

bool FFGLShader::Compile(const std::string& vertex, const std::string& geometry, const std::string& fragment,
                         const std::vector<std::string>& varyings) {
    if (vertex.empty() || (fragment.empty() && varyings.empty()))
        return false;
    FreeGLResources();
    const fx::platform::GLContextHandle context = fx::platform::currentGLContext();
    if (context == nullptr)
        return false;

    std::string key = ProgramKey(vertex, geometry, fragment, varyings);
    ProgramRegistry& registry = ProgramRegistry::Shared();
    if (RegistryEntry* shared = registry.Acquire(context, key)) {
        entry = shared;
        program = shared->program;
        return true;
    }
    // Compiling happens outside the registry's lock; two instances racing on one key each
    // add their own entry, and both are valid.
    const GLuint linked = LinkProgram(vertex, geometry, fragment, varyings);
    if (linked == 0)
        return false;
    entry = registry.Add(context, std::move(key), linked);
    program = linked;
    return true;
}

void FFGLShader::FreeGLResources() {
    // Every linked program lives in the registry; the last user deletes it.
    const GLuint lastUse = entry != nullptr ? ProgramRegistry::Shared().Release(entry) : 0;
    if (lastUse != 0 && glIsProgram(lastUse))
        glDeleteProgram(lastUse);
    entry = nullptr;
    program = 0;
    uniformCache.clear();
}

GLint FFGLShader::FindUniform(const char* name) {
    if (program == 0 || name == nullptr)
        return -1;
    const auto cached = uniformCache.find(name);
    if (cached != uniformCache.end())
        return cached->second;
    const GLint location = glGetUniformLocation(program, name);
    uniformCache.emplace(name, location);
    return location;
}

void FFGLShader::Set(const char* name, float x) {
    const GLint location = FindUniform(name);
    if (location >= 0)
        glUniform1f(location, x);
}

void FFGLShader::Set(const char* name, float x, float y) {
    const GLint location = FindUniform(name);
    if (location >= 0)
        glUniform2f(location, x, y);
}

void FFGLShader::Set(const char* name, float x, float y, float z) {
    const GLint location = FindUniform(name);
    if (location >= 0)
        glUniform3f(location, x, y, z);
}

void FFGLShader::Set(const char* name, float x, float y, float z, float w) {
    const GLint location = FindUniform(name);
    if (location >= 0)
        glUniform4f(location, x, y, z, w);
}

void FFGLShader::Set(const char* name, int value) {
    const GLint location = FindUniform(name);
    if (location >= 0)
        glUniform1i(location, value);
}

}  // namespace ffglex
