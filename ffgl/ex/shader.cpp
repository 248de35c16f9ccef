/*
 * Compiles and links GLSL programs and shares them per GL context through ProgramRegistry, under a
 * key that ProgramKey makes from the sources and the varyings. Compile looks in the registry
 * first; on a miss it builds with LinkProgram, and Adopt files the result. StartCompile splits the
 * same build in two: it starts the compile and link, and Poll or Finish completes them through
 * FinishLink. FreeGLResources undoes either path and drops the registry entry. Uniform locations
 * are cached against the address of the name the caller passes.
 */
#include "ffgl/ex/shader.h"

#include <cstring>
#include <utility>

#include "ffgl/ex/context_objects.h"
#include "ffgl/ex/program_registry.h"
#include "ffgl/ex/gl_contexts.h"
#include "ffgl/ex/host_log.h"

namespace ffglex {

namespace {

// Room the link log is read into; the terminator takes one character of it.
constexpr GLsizei kLinkLogCapacity = 1023;
// Link failures are reported under the fragment stage's prefix.
constexpr const char* kLinkErrorPrefix = "Fragment Shader error: ";

// GL_INFO_LOG_LENGTH counts the terminator, so the string is trimmed to the count actually written
// and ends without a NUL.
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

// A log longer than 1022 characters is cut off; the count written excludes the terminator.
std::string LinkInfoLog(GLuint program) {
    char buffer[kLinkLogCapacity] = {};
    GLsizei written = 0;
    glGetProgramInfoLog(program, kLinkLogCapacity, &written, buffer);
    return std::string(buffer, static_cast<std::size_t>(written));
}

// A shader object whose compile has started (its result is not asked for), or 0 after reporting.
GLuint StartStageCompile(GLenum stage, const std::string& source, const char* errorPrefix) {
    const GLuint shader = glCreateShader(stage);
    if (shader == 0) {
        ReportShaderError(errorPrefix, "no shader object");
        return 0;
    }
    const char* text = source.c_str();
    // Passing the length makes GL read exactly source.size() bytes of the text.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    return shader;
}

// A compiled shader object, or 0 after reporting why not.
GLuint CompileStage(GLenum stage, const std::string& source, const char* errorPrefix) {
    const GLuint shader = StartStageCompile(stage, source, errorPrefix);
    if (shader == 0)
        return 0;
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    ReportShaderError(errorPrefix, ShaderInfoLog(shader));
    glDeleteShader(shader);
    return 0;
}

// With a program, each shader is detached first so that glDeleteShader frees it now. With 0,
// nothing has been attached yet.
void DeleteShaders(GLuint program, const std::vector<GLuint>& shaders) {
    for (GLuint shader : shaders) {
        if (program != 0)
            glDetachShader(program, shader);
        glDeleteShader(shader);
    }
}

// The compiled shader objects of the non-empty stages. `checked` waits for each compile and
// stops at the first failure, reporting it (nothing is left behind then).
bool CompileStages(const std::string& vertex, const std::string& geometry, const std::string& fragment, bool checked,
                   std::vector<GLuint>& shaders) {
    struct Stage {
        GLenum type;
        const std::string& source;
        const char* errorPrefix;
    };
    // The order is vertex, geometry, fragment, which is also the order in which `shaders` fills.
    const Stage stages[] = {
        {GL_VERTEX_SHADER, vertex, "Vertex Shader error: "},
        {GL_GEOMETRY_SHADER, geometry, "Geometry Shader error: "},
        {GL_FRAGMENT_SHADER, fragment, "Fragment Shader error: "},
    };
    for (const Stage& stage : stages) {
        // An empty geometry text means there is no geometry stage; an empty fragment text reaches
        // this point only when Compile was given varyings.
        if (stage.source.empty())
            continue;
        const GLuint shader = checked ? CompileStage(stage.type, stage.source, stage.errorPrefix)
                                      : StartStageCompile(stage.type, stage.source, stage.errorPrefix);
        // In the unchecked mode only a failed glCreateShader ends up here; the shaders made so far
        // are deleted, so the caller is left holding none.
        if (shader == 0) {
            DeleteShaders(0, shaders);
            shaders.clear();
            return false;
        }
        shaders.push_back(shader);
    }
    return true;
}

// A program with the shaders attached and its link started, or 0 (shaders deleted) after reporting.
GLuint StartLink(const std::vector<GLuint>& shaders, const std::vector<std::string>& varyings) {
    const GLuint program = glCreateProgram();
    if (program == 0) {
        ReportShaderError(kLinkErrorPrefix, "no program object");
        DeleteShaders(0, shaders);
        return 0;
    }
    for (GLuint shader : shaders)
        glAttachShader(program, shader);
    // The names point into the caller's strings, which outlive the call. The varyings must be set
    // before glLinkProgram to take effect.
    if (!varyings.empty()) {
        std::vector<const char*> names;
        for (const std::string& name : varyings)
            names.push_back(name.c_str());
        glTransformFeedbackVaryings(program, static_cast<GLsizei>(names.size()), names.data(),
                                    GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(program);
    return program;
}

// Waits for the link and deletes the shaders: the program, or 0 after reporting the link log.
GLuint FinishLink(GLuint program, const std::vector<GLuint>& shaders) {
    // The shaders are detached and deleted before the status is read; a linked program keeps its
    // executable without them.
    DeleteShaders(program, shaders);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return program;
    ReportShaderError(kLinkErrorPrefix, LinkInfoLog(program));
    glDeleteProgram(program);
    return 0;
}

// Compiles and links without touching the registry; 0 on failure, with nothing left behind.
GLuint LinkProgram(const std::string& vertex, const std::string& geometry, const std::string& fragment,
                   const std::vector<std::string>& varyings) {
    std::vector<GLuint> shaders;
    if (!CompileStages(vertex, geometry, fragment, true, shaders))
        return 0;
    const GLuint program = StartLink(shaders, varyings);
    // When StartLink fails it has already deleted the shaders, so 0 is returned directly.
    return program != 0 ? FinishLink(program, shaders) : 0;
}

}  // namespace

void ReportShaderError(const char* prefix, const std::string& infoLog) {
    Log(prefix + infoLog);
}

// A dropped program leaves the registry alone: the entries of a context that is gone are
// forgotten by the context table.
FFGLShader::~FFGLShader() {
    if (!DroppedNames::Active())
        FreeGLResources();
}

// The registry entry moves along with the program, so its user count stays unchanged. The source
// is left at its defaults and its destructor releases nothing.
FFGLShader::FFGLShader(FFGLShader&& other) noexcept
    : program(std::exchange(other.program, 0)),
      pending(std::exchange(other.pending, {})),
      entry(std::exchange(other.entry, nullptr)),
      uniformCache(std::exchange(other.uniformCache, {})),
      nextLookup(std::exchange(other.nextLookup, 0)) {}

FFGLShader& FFGLShader::operator=(FFGLShader&& other) noexcept {
    if (this != &other) {
        FreeGLResources();
        program = std::exchange(other.program, 0);
        pending = std::exchange(other.pending, {});
        entry = std::exchange(other.entry, nullptr);
        uniformCache = std::exchange(other.uniformCache, {});
        nextLookup = std::exchange(other.nextLookup, 0);
    }
    return *this;
}

bool FFGLShader::Compile(const std::string& vertex, const std::string& fragment) {
    // The empty geometry text means no geometry stage.
    return Compile(vertex, std::string(), fragment);
}

bool FFGLShader::Compile(const std::string& vertex, const std::string& geometry, const std::string& fragment,
                         const std::vector<std::string>& varyings) {
    // These checks run before AcquireShared frees anything, so a rejected call keeps the program
    // already held.
    if (vertex.empty() || (fragment.empty() && varyings.empty()))
        return false;
    std::string key;
    if (AcquireShared(ProgramKey(vertex, geometry, fragment, varyings), key))
        return true;
    // An empty key after a miss means there was no current context.
    if (key.empty())
        return false;
    // Compiling happens outside the registry's lock; two instances racing on one key each
    // add their own entry, and both are valid.
    const GLuint linked = LinkProgram(vertex, geometry, fragment, varyings);
    if (linked == 0)
        return false;
    // Once filed, later instances on this context that build the same key share this program.
    Adopt(std::move(key), linked);
    return true;
}

bool FFGLShader::StartCompile(const std::string& vertex, const std::string& fragment) {
    if (vertex.empty() || fragment.empty())
        return false;
    std::string key;
    if (AcquireShared(ProgramKey(vertex, std::string(), fragment, {}), key))
        return true;
    // Compiles are not checked here, so a compile error only shows up in Finish, as a link failure
    // reported with the link log.
    if (key.empty() || !CompileStages(vertex, std::string(), fragment, false, pending.shaders))
        return false;
    pending.program = StartLink(pending.shaders, {});
    // StartLink has already deleted the shaders; resetting pending drops their stale names.
    if (pending.program == 0) {
        pending = {};
        return false;
    }
    pending.key = std::move(key);
    // This is recorded now so that Poll knows whether GL_COMPLETION_STATUS_KHR may be asked.
    pending.parallel = DriverCompilesInParallel();
    return true;
}

bool FFGLShader::Poll() {
    // With nothing pending, the answer is whether a program is held: true after a shared hit or a
    // finished build, false after a failure.
    if (pending.program == 0)
        return IsReady();
    if (!pending.parallel)
        return false;
    GLint done = GL_FALSE;
    glGetProgramiv(pending.program, GL_COMPLETION_STATUS_KHR, &done);
    // Once the driver reports completion, the link-status query inside Finish does not wait.
    return done == GL_TRUE && Finish();
}

bool FFGLShader::Finish() {
    if (pending.program == 0)
        return IsReady();
    // pending is reset explicitly after the move, so a failed link leaves nothing pending and Poll
    // then reports false.
    PendingLink build = std::move(pending);
    pending = {};
    const GLuint linked = FinishLink(build.program, build.shaders);
    if (linked == 0)
        return false;
    Adopt(std::move(build.key), linked);
    return true;
}

bool FFGLShader::DriverCompilesInParallel() { return ContextTable::Shared().CurrentFacts().parallelCompile; }

bool FFGLShader::AcquireShared(std::string key, std::string& keyToBuild) {
    // The old program and any pending build are dropped even when the lookup misses.
    FreeGLResources();
    const ContextId context = ContextTable::Shared().Current();
    // keyToBuild stays empty here, which Compile and StartCompile read as failure.
    if (context == 0)
        return false;
    if (RegistryEntry* shared = ProgramRegistry::Shared().Acquire(context, key)) {
        entry = shared;
        program = shared->program;
        return true;
    }
    keyToBuild = std::move(key);
    return false;
}

void FFGLShader::Adopt(std::string key, GLuint linked) {
    // The entry is filed under the context that is current now, so Finish must run with the same
    // context current that StartCompile had.
    entry = ProgramRegistry::Shared().Add(ContextTable::Shared().Current(), std::move(key), linked);
    program = linked;
}

void FFGLShader::FreeGLResources() {
    // A pending build was never in the registry, so its shaders and program are deleted directly.
    if (pending.program != 0) {
        DeleteShaders(pending.program, pending.shaders);
        glDeleteProgram(pending.program);
        pending = {};
    }
    // Every linked program lives in the registry; the last user deletes it.
    const GLuint lastUse = entry != nullptr ? ProgramRegistry::Shared().Release(entry) : 0;
    // glIsProgram skips a name that is no longer a program on the current context.
    if (lastUse != 0 && glIsProgram(lastUse))
        glDeleteProgram(lastUse);
    entry = nullptr;
    program = 0;
    uniformCache.clear();
    nextLookup = 0;
}

// Tries the slot at nextLookup first, then scans by address; an address never seen gets a new
// empty slot. Example: a frame asks for "a", "b" and "c", filling slots 0 to 2. The next frame
// asks for "a" with nextLookup 3, which is out of range, so the scan finds slot 0; "b" then hits
// slot 1 directly.
GLint FFGLShader::FindUniform(const char* name) {
    // A location of -1 makes every Set do nothing.
    if (program == 0 || name == nullptr)
        return -1;
    std::size_t index = nextLookup;
    if (index >= uniformCache.size() || uniformCache[index].address != name) {
        index = 0;
        while (index < uniformCache.size() && uniformCache[index].address != name)
            ++index;
        if (index == uniformCache.size())
            uniformCache.emplace_back();
    }
    CachedLocation& cached = uniformCache[index];
    // The same address may hold another name by now: a caller's buffer reused.
    if (cached.address != name || std::strcmp(cached.name.c_str(), name) != 0)
        cached = {name, name, glGetUniformLocation(program, name)};
    nextLookup = index + 1;
    return cached.location;
}

// glUniform acts on the bound program, so this shader must be bound (for example with
// ScopedShaderBinding) before any Set.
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
