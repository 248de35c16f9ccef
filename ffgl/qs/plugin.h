// Quick-start plug-in: parameters that are also GLSL uniforms, a main program composed from
// the author's fragment text, the full-screen quad, and the frame clock.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/ex/context_objects.h"
#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "ffgl/plugin/plugin.h"
#include "ffgl/qs/frame_clock.h"
#include "ffgl/qs/param.h"

namespace ffglqs {

// What an instance keeps on its GL context: made at GL initialisation, destroyed at GL
// de-initialisation (ffgl/ex/context_objects.h). A plug-in that keeps more derives from it.
struct InstanceGL {
    virtual ~InstanceGL() = default;
    ffglex::FFGLShader shader;  // the main program
    ffglex::FFGLScreenQuad quad;
};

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
    // Every parameter's FrameValue, in registration order, taken as the host sets it.
    const std::vector<float>& GetFrameValues() const { return frameValues; }
    // Changes whenever a frame value is taken: what is read from them stays good until then.
    unsigned GetFrameValuesVersion() const { return frameValuesVersion; }
    // The host index of the parameter with this exact name; -1 when there is none.
    int FindParamIndex(std::string_view name) const;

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
    // While GL is up.
    ffglex::FFGLShader& GetShader() { return gl->shader; }
    ffglex::FFGLScreenQuad& GetQuad() { return gl->quad; }
    InstanceGL& GetInstanceGL() { return *gl; }
    const InstanceGL& GetInstanceGL() const { return *gl; }

    // Sets the kit's uniforms on the bound program from one frame's reading: the clock, the
    // resolution and each parameter's frame value (`values`, in registration order).
    void SendFrameUniforms(ffglex::FFGLShader& program, const fx::ClockReading& clock, float width, float height,
                           const std::vector<float>& values) const;

    // Author hooks. MakeInstanceGL makes the (empty) GL objects at GL initialisation, without
    // GL; Init runs at its end, once the main program and the quad are built; Render every frame,
    // after the clock's update, and draws with the programs it binds.
    virtual std::unique_ptr<InstanceGL> MakeInstanceGL() const { return std::make_unique<InstanceGL>(); }
    virtual FFResult Init() { return FF_SUCCESS; }
    virtual FFResult Render(ProcessOpenGLStruct* pGL) = 0;

    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* pGL) override;
    FFResult DeInitGL() override;

private:
    const std::string vertexShader;
    const std::string inputHeader;
    std::string fragmentShader;
    std::vector<std::unique_ptr<Param>> params;
    std::vector<float> frameValues;  // one per parameter
    unsigned frameValuesVersion = 0;
    ffglex::ContextObjects<InstanceGL> gl;
    fx::FrameClock frameClock;
};

}  // namespace ffglqs
