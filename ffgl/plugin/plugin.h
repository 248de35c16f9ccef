// Per-instance base of a plug-in: the hooks the dispatch drives for one host instance.
#pragma once

#include "ffgl/abi.h"
#include "ffgl/ex/gl_contexts.h"
#include "ffgl/plugin/plugin_manager.h"

class CFFGLPlugin : public CFFGLPluginManager {
public:
    ~CFFGLPlugin() override = default;

    // GL lifecycle, called with the host's context current. GL counts as up only after a
    // successful StartGL; StopGL and Process do nothing GL-related before that. The instance
    // belongs to the context it started on: Process fails on any other, and StopGL releases
    // nothing there (a context destroyed first took the names with it).
    FFResult StartGL(const FFGLViewportStruct& viewport);
    void StopGL();
    FFResult Process(ProcessOpenGLStruct& frame);
    bool IsGLReady() const { return glReady; }

    // Host values. The index is checked by the caller.
    virtual FFResult SetFloatParameter(unsigned index, float value) = 0;
    virtual float GetFloatParameter(unsigned index) const = 0;
    virtual void SetTime(double seconds) = 0;
    virtual void SetBeatInfo(float bpm, float barPhase) = 0;
    virtual void Resize(const FFGLViewportStruct& newViewport) { viewport = newViewport; }

    // The value printed with six decimals, at most 15 characters, NUL-terminated; the text
    // stays valid until the next call on this instance.
    const char* GetParameterDisplay(unsigned index);

    // The viewport stored at GL initialisation and at each resize.
    const FFGLViewportStruct& GetViewport() const { return viewport; }

protected:
    CFFGLPlugin() = default;

    // Stores the viewport. An override that fails must leave no GL object behind.
    virtual FFResult InitGL(const FFGLViewportStruct* newViewport);
    virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* pGL) = 0;
    virtual FFResult DeInitGL() = 0;

private:
    FFGLViewportStruct viewport{};
    bool glReady = false;
    ffglex::ContextId context = 0;
    char displayText[16] = {};
};
