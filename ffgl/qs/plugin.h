// Quick-start plug-in: parameters that are also GLSL uniforms, a main program composed from
// the author's fragment text, the full-screen quad, and the frame clock.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "ffgl/plugin/plugin.h"
#include "ffgl/qs/frame_clock.h"
#include "ffgl/qs/param.h"

namespace ffglqs {

class Plugin : public CFFGLPlugin {
public:
    ~Plugin() override = default;

    FFResult SetFloatParameter(unsigned index, float value) override;
    float GetFloatParameter(unsigned index) const override;
    void SetTime(double seconds) override { frameClock.setHostTime(seconds); }
    void SetBeatInfo(float bpm, float barPhase) override { frameClock.setBeatInfo(bpm, barPhase); }

    // The main program's fragment source: kit header, input header, one uniform per
    // parameter in registration order, then the fragment text.
    std::string ComposeFragmentSource() const { return ComposeFragmentSource(fragmentShader); }
    // The same around another fragment text, such as a leaner build of the main program.
    std::string ComposeFragmentSource(const std::string& fragmentText) const;

    // Exact, case-sensitive lookup; nullptr when no parameter has this name.
    Param* GetParam(std::string_view name) const;

    const std::string& GetFragmentShader() const { return fragmentShader; }
    double GetHostTime() const { return frameClock.hostTime(); }
    float GetBpm() const { return frameClock.bpm(); }
    float GetBarPhase() const { return frameClock.barPhase(); }
    const fx::FrameClock& GetFrameClock() const { return frameClock; }

protected:
    // The vertex shader and the declarations of the inputs that the kind of plug-in has.
    Plugin(std::string vertexShader, std::string inputHeader);

    // The host index of a parameter is its position in the order of these calls.
    Param& AddParam(std::unique_ptr<Param> param);
    void SetFragmentShader(std::string fragmentText) { fragmentShader = std::move(fragmentText); }

    // Frames take the host's time, never the wall clock: two instances fed the same times agree.
    void FollowHostTime() { frameClock.followHostTime(); }
    const std::string& GetVertexShader() const { return vertexShader; }
    ffglex::FFGLShader& GetShader() { return shader; }
    // The program this frame draws with: what ChooseFrameProgram picked at its start.
    ffglex::FFGLShader& GetFrameProgram() { return *frameProgram; }
    ffglex::FFGLScreenQuad& GetQuad() { return quad; }

    // Picks the program for the frame about to render, before its uniforms are sent.
    virtual ffglex::FFGLShader& ChooseFrameProgram() { return shader; }
    // Binds the program and sets the frame's clock, resolution and parameter uniforms on it:
    // what the frame program gets before Render, for other programs that draw the frame.
    void SendFrameUniforms(ffglex::FFGLShader& program);

    // Author hooks. Init runs at the end of GL initialisation; Render every frame with the
    // frame's program bound and its uniforms set; Clean at GL de-initialisation, after the main
    // program and the quad are released.
    virtual FFResult Init() { return FF_SUCCESS; }
    virtual FFResult Render(ProcessOpenGLStruct* pGL) = 0;
    virtual void Clean() {}

    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* pGL) override;
    FFResult DeInitGL() override;

private:
    void releaseGL();

    const std::string vertexShader;
    const std::string inputHeader;
    std::string fragmentShader;
    std::vector<std::unique_ptr<Param>> params;
    ffglex::FFGLShader shader;
    ffglex::FFGLShader* frameProgram = &shader;
    ffglex::FFGLScreenQuad quad;
    fx::FrameClock frameClock;
};

}  // namespace ffglqs
