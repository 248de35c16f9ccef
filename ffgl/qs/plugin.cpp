/*
 * Ties quick-start parameters both to the host's parameter table and to the main shader. Each
 * added parameter is described to the host and kept, and its frame value is cached under a version
 * counter. InitGL builds the main program and the quad and then runs Init. ProcessOpenGL steps the
 * clock before Render, and SendFrameUniforms feeds the clock reading and the cached values to a
 * program.
 */
#include "ffgl/qs/plugin.h"

#include <utility>


namespace ffglqs {
namespace {

const char kPluginHeader[] =
    "\n\t\t#version 410 core\n\t\tout vec4 fragColor;\n\t\tuniform vec2 resolution;\n\t\tuniform float time;"
    "\n\t\tuniform float deltaTime;\n\t\tuniform int frame;\n\t\tuniform float bpm;\n\t\tuniform float phase;\n\t";

}  // namespace

Plugin::Plugin(std::string vertexShader, std::string inputHeader)
    : vertexShader(std::move(vertexShader)), inputHeader(std::move(inputHeader)) {}

Param& Plugin::AddParam(std::unique_ptr<Param> param) {
    // AddParamInfo and params both append, so a parameter's host index and its position in params
    // stay equal.
    AddParamInfo(param->Describe());
    params.push_back(std::move(param));
    frameValues.push_back(params.back()->FrameValue());
    ++frameValuesVersion;
    return *params.back();
}

Param* Plugin::GetParam(std::string_view name) const {
    const int index = FindParamIndex(name);
    return index >= 0 ? params[static_cast<std::size_t>(index)].get() : nullptr;
}

int Plugin::FindParamIndex(std::string_view name) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i]->GetName() == name) return static_cast<int>(i);
    return -1;
}

FFResult Plugin::SetFloatParameter(unsigned index, float value) {
    if (index >= params.size()) return FF_FAIL;
    // SetValue may change the value (an option outside the list becomes 0), so the frame value is
    // read back after it.
    params[index]->SetValue(value);
    frameValues[index] = params[index]->FrameValue();
    ++frameValuesVersion;
    return FF_SUCCESS;
}

float Plugin::GetFloatParameter(unsigned index) const {
    // The raw host value, not the frame value.
    return index < params.size() ? params[index]->GetValue() : 0.0f;
}

std::string Plugin::ComposeFragmentSource(const std::string& fragmentText) const {
    std::string source = kPluginHeader + inputHeader;
    for (const auto& param : params)
        source += (param->IsBoolean() ? "uniform bool " : "uniform float ") + param->GetName() + ";\n";
    return source + fragmentText;
}

FFResult Plugin::InitGL(const FFGLViewportStruct* viewport) {
    // Init sees the viewport the frames will have.
    CFFGLPlugin::InitGL(viewport);
    gl.make(MakeInstanceGL());
    // Init runs only after the program compiles and the quad is up; any failure destroys the whole
    // InstanceGL so no GL object is left behind.
    if (!gl->shader.Compile(vertexShader, ComposeFragmentSource()) || !gl->quad.Initialise() || Init() != FF_SUCCESS) {
        gl.destroy();
        return FF_FAIL;
    }
    return FF_SUCCESS;
}

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct* pGL) {
    frameClock.update();
    return Render(pGL);
}

FFResult Plugin::DeInitGL() {
    gl.destroy();
    return FF_SUCCESS;
}

void Plugin::SendFrameUniforms(ffglex::FFGLShader& program, const fx::ClockReading& clock, float width, float height,
                               const std::vector<float>& values) const {
    program.Set("time", clock.time);
    program.Set("deltaTime", clock.deltaTime);
    program.Set("frame", clock.frame);
    program.Set("resolution", width, height);
    program.Set("bpm", clock.bpm);
    program.Set("phase", clock.barPhase);
    // Bounded by both sizes, so a shorter values vector leaves the later parameters' uniforms
    // untouched.
    for (std::size_t i = 0; i < params.size() && i < values.size(); ++i) {
        const char* name = params[i]->GetName().c_str();
        if (params[i]->IsBoolean())
            program.Set(name, values[i] != 0.0f ? 1 : 0);
        else
            program.Set(name, values[i]);
    }
}

}  // namespace ffglqs
