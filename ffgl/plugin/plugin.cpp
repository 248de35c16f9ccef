#include "ffgl/plugin/plugin.h"

#include <cstdio>

FFResult CFFGLPlugin::StartGL(const FFGLViewportStruct& newViewport) {
    glReady = InitGL(&newViewport) == FF_SUCCESS;
    return glReady ? FF_SUCCESS : FF_FAIL;
}

void CFFGLPlugin::StopGL() {
    if (!glReady) return;
    glReady = false;
    DeInitGL();
}

FFResult CFFGLPlugin::Process(ProcessOpenGLStruct& frame) {
    return glReady ? ProcessOpenGL(&frame) : FF_FAIL;
}

FFResult CFFGLPlugin::InitGL(const FFGLViewportStruct* newViewport) {
    viewport = *newViewport;
    return FF_SUCCESS;
}

const char* CFFGLPlugin::GetParameterDisplay(unsigned index) {
    std::snprintf(displayText, sizeof displayText, "%f", static_cast<double>(GetFloatParameter(index)));
    return displayText;
}
