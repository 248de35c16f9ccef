// One RAII type per binding; each restores on scope exit (or earlier with EndScope).
#pragma once

#include "ffgl/ex/gl.h"

namespace ffglex {

class ScopedShaderBinding {
public:
    explicit ScopedShaderBinding(GLuint program);
    ~ScopedShaderBinding() { EndScope(); }
    void EndScope();
    ScopedShaderBinding(const ScopedShaderBinding&) = delete;
    ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;
private:
    bool active = true;
};

// Makes a texture unit active; unit 0 again afterwards.
class ScopedSamplerActivation {
public:
    explicit ScopedSamplerActivation(GLuint unit);
    ~ScopedSamplerActivation() { EndScope(); }
    void EndScope();
    ScopedSamplerActivation(const ScopedSamplerActivation&) = delete;
    ScopedSamplerActivation& operator=(const ScopedSamplerActivation&) = delete;
private:
    bool active = true;
};

// Binds a 2D texture on the active unit; 0 again afterwards.
class Scoped2DTextureBinding {
public:
    explicit Scoped2DTextureBinding(GLuint texture);
    ~Scoped2DTextureBinding() { EndScope(); }
    void EndScope();
    Scoped2DTextureBinding(const Scoped2DTextureBinding&) = delete;
    Scoped2DTextureBinding& operator=(const Scoped2DTextureBinding&) = delete;
private:
    bool active = true;
};

class ScopedVAOBinding {
public:
    explicit ScopedVAOBinding(GLuint vao);
    ~ScopedVAOBinding() { EndScope(); }
    void EndScope();
    ScopedVAOBinding(const ScopedVAOBinding&) = delete;
    ScopedVAOBinding& operator=(const ScopedVAOBinding&) = delete;
private:
    bool active = true;
};

class ScopedVBOBinding {
public:
    explicit ScopedVBOBinding(GLuint buffer);
    ~ScopedVBOBinding() { EndScope(); }
    void EndScope();
    ScopedVBOBinding(const ScopedVBOBinding&) = delete;
    ScopedVBOBinding& operator=(const ScopedVBOBinding&) = delete;
private:
    bool active = true;
};

// Binds a framebuffer to GL_FRAMEBUFFER. With Revert, the draw and read framebuffers found on
// entry are bound again on exit (how a plug-in gives the host its framebuffer back); with
// Clear, 0 is bound.
class ScopedFBOBinding {
public:
    enum RestoreMode { RB_REVERT, RB_CLEAR };
    ScopedFBOBinding(GLuint framebuffer, RestoreMode mode);
    ~ScopedFBOBinding() { EndScope(); }
    void EndScope();
    ScopedFBOBinding(const ScopedFBOBinding&) = delete;
    ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;
private:
    RestoreMode mode;
    GLint previousDraw = 0;
    GLint previousRead = 0;
    bool active = true;
};

}  // namespace ffglex
