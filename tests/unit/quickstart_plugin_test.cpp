// The quick-start layer's CPU side: composing the main fragment source and finding parameters.
#include <gtest/gtest.h>

#include <string>

#include "effects/rozu_kestrovane.h"
#include "ffgl/qs/effect.h"

namespace {

// This is the opening every composed source must have, compared byte for byte, so its tab
// indentation and newlines matter.
const char kKitHeader[] =
    "\n\t\t#version 410 core\n\t\tout vec4 fragColor;\n\t\tuniform vec2 resolution;\n\t\tuniform float time;\n\t\t"
    "uniform float deltaTime;\n\t\tuniform int frame;\n\t\tuniform float bpm;\n\t\tuniform float phase;\n\t";
// For an Effect, this input header follows the kit header and comes before the parameter uniforms.
const char kEffectInputHeader[] = "\n\t\tin vec2 i_uv;\n\t\tuniform sampler2D inputTexture;\n\t";

// There is one parameter of each kind here. Render returns FF_FAIL because these tests only
// compose source and never draw.
class SwitchEffect : public ffglqs::Effect {
public:
    SwitchEffect() {
        AddParam(ffglqs::ParamRange::Create("Gain", 1.0f, {0.0f, 4.0f}));
        AddParam(ffglqs::Param::Create("Invert", FF_TYPE_BOOLEAN, 0.0f));
        AddParam(ffglqs::Param::Create("Flash", FF_TYPE_EVENT, 0.0f));
        AddParam(ffglqs::ParamOption::Create("Mode", {"A", "B"}, 1.0f));
        SetFragmentShader("void main() { fragColor = texture( inputTexture, i_uv ); }\n");
    }
    FFResult Render(ProcessOpenGLStruct*) override { return FF_FAIL; }
};

// Range and option parameters become float uniforms; boolean and event parameters become bool.
// They appear in AddParam order, followed by the shader text unchanged, with i_uv still in it.
TEST(QuickStartPlugin, FragmentSourceDeclaresOneUniformPerParameterInOrder) {
    const SwitchEffect effect;
    EXPECT_EQ(effect.ComposeFragmentSource(),
              std::string(kKitHeader) + kEffectInputHeader +
                  "uniform float Gain;\nuniform bool Invert;\nuniform bool Flash;\nuniform float Mode;\n"
                  "void main() { fragColor = texture( inputTexture, i_uv ); }\n");
}

TEST(QuickStartPlugin, PosterSourceEndsWithTheAssembledProgram) {
    const ROZU_Kestrovane effect;
    const std::string source = effect.ComposeFragmentSource();
    // The test expects 21 uniforms, all float, including option-typed Render_Scale, which matches
    // how Mode is declared above.
    const std::string uniforms =
        "uniform float Levels;\nuniform float Hue_Shift;\nuniform float Edges;\nuniform float Saturation;\n"
        "uniform float Volume_3D;\nuniform float Mix;\nuniform float Motion_Mode;\nuniform float Motion;\n"
        "uniform float Motion_Sens;\nuniform float Motion_Decay;\nuniform float Studio_3D;\n"
        "uniform float Debris;\nuniform float Collide;\nuniform float Ground;\nuniform float Material;\n"
        "uniform float Edge_Smooth;\nuniform float Inertia;\nuniform float Scope;\nuniform float Mask_Source;\n"
        "uniform float Luma_Key;\nuniform float Render_Scale;\n";
    EXPECT_EQ(source, std::string(kKitHeader) + kEffectInputHeader + uniforms + effect.getEffectProgramText());
    // The program text must be non-empty, so the equality above cannot pass with an empty program.
    EXPECT_FALSE(effect.getEffectProgramText().empty());
}

TEST(QuickStartPlugin, ParametersAreFoundByTheirExactName) {
    const ROZU_Kestrovane effect;
    // ASSERT guards the dereferences that follow.
    ASSERT_NE(effect.GetParam("Hue_Shift"), nullptr);
    EXPECT_EQ(effect.GetParam("Hue_Shift")->GetValue(), 0.3f);
    EXPECT_EQ(effect.GetParam("Render_Scale")->GetType(), FF_TYPE_OPTION);
    // Matching is exact and case-sensitive: a changed case, a missing or extra character, a space
    // for the underscore, or an empty name all give nullptr.
    for (const char* missing : {"hue_shift", "Hue_Shif", "Hue_Shift ", "Hue Shift", ""})
        EXPECT_EQ(effect.GetParam(missing), nullptr) << '"' << missing << '"';
}

}  // namespace
