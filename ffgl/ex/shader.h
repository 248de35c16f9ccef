// A linked GLSL program, shared per GL context through the process-wide program registry.
#pragma once

#include <string>
#include <vector>

#include "ffgl/ex/gl.h"

namespace ffglex {

struct RegistryEntry;

// One line per failure, "<prefix><info log>", to the plug-in's log (host_log.h).
void ReportShaderError(const char* prefix, const std::string& infoLog);

// Move-only; the destructor lets go of the program as FreeGLResources does (see context_objects.h).
class FFGLShader {
public:
    FFGLShader() = default;
    ~FFGLShader();
    FFGLShader(FFGLShader&& other) noexcept;
    FFGLShader& operator=(FFGLShader&& other) noexcept;

    // Builds on the current context, releasing what the program held first. An empty vertex
    // text fails; an empty geometry text means none; an empty fragment text is allowed only
    // with transform-feedback varyings.
    bool Compile(const std::string& vertex, const std::string& fragment);
    bool Compile(const std::string& vertex, const std::string& geometry, const std::string& fragment,
                 const std::vector<std::string>& varyings = {});
    // Like Compile (vertex and fragment only), but returns once the compile and link are
    // asked for, without asking how they went. False when the build could not start.
    bool StartCompile(const std::string& vertex, const std::string& fragment);
    // True when the started build is done and the program ready. Never waits: where the driver
    // cannot say without waiting (no KHR_parallel_shader_compile), a started build stays
    // pending until Finish. A failed build stays failed until the next compile.
    bool Poll();
    // Waits for a started build; true when the program is ready.
    bool Finish();
    // Whether the current context's driver says without waiting when a build is done (asked of
    // that context, not of the one the entry points were loaded with).
    static bool DriverCompilesInParallel();
    void FreeGLResources();

    bool IsReady() const { return program != 0; }
    bool IsPending() const { return pending.program != 0; }
    GLuint GetGLID() const { return program; }

    // Uniforms by name on the currently bound program; an unknown name does nothing.
    GLint FindUniform(const char* name);
    void Set(const char* name, float x);
    void Set(const char* name, float x, float y);
    void Set(const char* name, float x, float y, float z);
    void Set(const char* name, float x, float y, float z, float w);
    void Set(const char* name, int value);

private:
    struct PendingLink {
        GLuint program = 0;
        std::vector<GLuint> shaders;
        std::string key;
        bool parallel = false;  // the context's driver says when it is done
    };

    // Releases what the program held, then takes the registry's program for `key` if the
    // current context has one (true); otherwise hands the key back to build under (left
    // empty when there is no current context).
    bool AcquireShared(std::string key, std::string& keyToBuild);
    // Enters a freshly linked program in the registry under `key`.
    void Adopt(std::string key, GLuint linked);

    GLuint program = 0;
    PendingLink pending;
    struct CachedLocation {
        const char* address = nullptr;  // where the caller keeps the name
        std::string name;
        GLint location = -1;
    };

    RegistryEntry* entry = nullptr;  // set while the program is shared through the registry
    // Locations in the order a frame first asks for them: a frame asks again in the same order,
    // so the next lookup is nearly always the entry after the last one found.
    std::vector<CachedLocation> uniformCache;
    std::size_t nextLookup = 0;
};

}  // namespace ffglex
