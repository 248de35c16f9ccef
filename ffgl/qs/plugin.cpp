#include "ffgl/qs/plugin.h"

#include <utility>

#include "ffgl/ex/scoped_bindings.h"

namespace ffglqs {
namespace {

const char kPluginHeader[] =
    "\n\t\t#version 410 core\n\t\tout vec4 fragColor;\n\t\tuniform vec2 resolution;\n\t\tuniform float time;"
    "\n\t\tuniform float deltaTime;\n\t\tuniform int frame;\n\t\tuniform float bpm;\n\t\tuniform float phase;\n\t";

}  // namespace

Plugin::Plugin(std::string vertexShader, std::string inputHeader)
    : vertexShader(std::move(vertexShader)), inputHeader(std::move(inputHeader)) {}

Param& Plugin::AddParam(std::unique_ptr<Param> param) {
    AddParamInfo(param->Describe());
    params.push_back(std::move(param));
    return *params.back();
}

Param* Plugin::GetParam(std::string_view name) const {
    for (const auto& param : params)
        if (param->GetName() == name) return param.get();
    return nullptr;
}

FFResult Plugin::SetFloatParameter(unsigned index, float value) {
    if (index >= params.size()) return FF_FAIL;
    params[index]->SetValue(value);
    return FF_SUCCESS;
}

float Plugin::GetFloatParameter(unsigned index) const {
    return index < params.size() ? params[index]->GetValue() : 0.0f;
}

std::string Plugin::ComposeFragmentSource() const {
    std::string source = kPluginHeader + inputHeader;
    for (const auto& param : params)
        source += (param->IsBoolean() ? "uniform bool " : "uniform float ") + param->GetName() + ";\n";
    return source + fragmentShader;
}

FFResult Plugin::InitGL(const FFGLViewportStruct* viewport) {
    if (!shader.Compile(vertexShader, ComposeFragmentSource()) || !quad.Initialise() || Init() != FF_SUCCESS) {
        releaseGL();
        return FF_FAIL;
    }
    return CFFGLPlugin::InitGL(viewport);
}

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct* pGL) {
    frameClock.update();
    ffglex::ScopedShaderBinding binding(shader.GetGLID());
    sendUniforms();
    return Render(pGL);
}

FFResult Plugin::DeInitGL() {
    releaseGL();
    return FF_SUCCESS;
}

void Plugin::releaseGL() {
    shader.FreeGLResources();
    quad.Release();
    Clean();
}

void Plugin::sendUniforms() {
    const FFGLViewportStruct& viewport = GetViewport();
    shader.Set("time", frameClock.time());
    shader.Set("deltaTime", frameClock.deltaTime());
    shader.Set("frame", frameClock.frame());
    shader.Set("resolution", static_cast<float>(viewport.width), static_cast<float>(viewport.height));
    shader.Set("bpm", frameClock.bpm());
    shader.Set("phase", frameClock.barPhase());
    for (const auto& param : params) {
        if (param->IsBoolean())
            shader.Set(param->GetName().c_str(), param->GetValue() != 0.0f ? 1 : 0);
        else
            shader.Set(param->GetName().c_str(), param->GetValue());
    }
}

}  // namespace ffglqs
