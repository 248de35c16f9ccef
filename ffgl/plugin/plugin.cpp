/*
 * Runs one instance's GL lifecycle against the shared context table. StartGL claims a context and
 * runs InitGL, StopGL undoes it, and Process renders only on the context that was claimed.
 */
#include "ffgl/plugin/plugin.h"

#include <cstdio>

#include "ffgl/ex/gl_contexts.h"

FFResult CFFGLPlugin::StartGL(const FFGLViewportStruct& newViewport) {
    ffglex::ContextTable& contexts = ffglex::ContextTable::Shared();
    context = contexts.Enter();
    // A zero id counts as failure, before InitGL runs.
    if (context == 0) return FF_FAIL;
    glReady = InitGL(&newViewport) == FF_SUCCESS;
    if (!glReady) {
        contexts.Leave(context);
        context = 0;
    }
    return glReady ? FF_SUCCESS : FF_FAIL;
}

void CFFGLPlugin::StopGL() {
    if (!glReady) return;
    glReady = false;
    ffglex::ContextTable& contexts = ffglex::ContextTable::Shared();
    // On a context that is gone, or on another one, the names are not this instance's to delete.
    if (contexts.IsCurrent(context)) DeInitGL();
    // Released even when DeInitGL was skipped, so the table drops this instance either way.
    contexts.Leave(context);
    context = 0;
}

FFResult CFFGLPlugin::Process(ProcessOpenGLStruct& frame) {
    const bool onItsContext = glReady && ffglex::ContextTable::Shared().HoldsCurrent(context);
    return onItsContext ? ProcessOpenGL(&frame) : FF_FAIL;
}

FFResult CFFGLPlugin::InitGL(const FFGLViewportStruct* newViewport) {
    viewport = *newViewport;
    return FF_SUCCESS;
}

const char* CFFGLPlugin::GetParameterDisplay(unsigned index) {
    // snprintf cuts the text at 15 characters: 1234567890.0 prints as 1234567890.0000.
    std::snprintf(displayText, sizeof displayText, "%f", static_cast<double>(GetFloatParameter(index)));
    return displayText;
}
