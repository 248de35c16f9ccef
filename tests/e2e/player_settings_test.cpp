// Command-line settings resolve to what a host sends, and the --info text keeps its format.
#include "player/description_text.h"
#include "player/parameter_settings.h"

#include <gtest/gtest.h>

using namespace fx::player;

namespace {

// Five parameters cover a standard range, an option with percent labels, an option whose values
// are not its indexes, a text parameter and a hidden one. Render_Scale gets no default and Mode no
// display name, which the --info table prints as 0 "Auto" and -.
PluginDescription samplePlugin() {
    PluginDescription plugin;
    plugin.id = "TST1";
    plugin.name = "Sample";
    plugin.apiMajor = 2;
    plugin.apiMinor = 1;
    plugin.pluginMajor = 1;
    plugin.supportsSetTime = true;
    plugin.minInputs = plugin.maxInputs = 1;

    ParameterDescription levels;
    levels.index = 0;
    levels.name = "Levels";
    levels.displayName = "Levels";
    // Bounded 2..8; the error cases step just outside it with 9 and 1.99.
    levels.range = {2.0f, 8.0f};
    levels.defaultValue = 4.0f;

    ParameterDescription scale;
    scale.index = 1;
    scale.name = "Render_Scale";
    scale.displayName = "Render Scale";
    scale.type = FF_TYPE_OPTION;
    scale.optionLabels = {"Auto", "Full", "75%", "50%"};
    scale.optionValues = {0, 1, 2, 3};

    // Element values need not equal element indexes.
    ParameterDescription mode;
    mode.index = 2;
    mode.name = "Mode";
    mode.type = FF_TYPE_OPTION;
    mode.optionLabels = {"A", "B", "C"};
    mode.optionValues = {0.0f, 10.0f, 20.0f};
    mode.defaultValue = 20.0f;

    ParameterDescription title;
    title.index = 3;
    title.name = "Title";
    title.type = FF_TYPE_TEXT;
    title.defaultText = "hello";

    ParameterDescription decay;
    decay.index = 4;
    decay.name = "Motion_Decay";
    decay.range = {0.0f, 0.99f};
    decay.defaultValue = 0.92f;
    decay.visible = false;

    plugin.parameters = {levels, scale, mode, title, decay};
    return plugin;
}

// Options resolve through a label or an index to the element's value: Mode=1 picks element 1,
// value 10, and Render_Scale=2 picks element 2, value 2. Names and labels match in any case, with
// spaces for underscores, by display name or by a unique start. Motion reaches only Motion_Decay
// because Mode does not begin with it, RENDER=au takes Auto for 0, and 75 picks the 75% label.
TEST(PlayerSettings, ResolvesNamesLabelsIndexesAndRamps) {
    struct Case {
        const char* assignment;
        uint32_t index;
        float value;
        float endValue;
    };
    const Case cases[] = {
        {"Levels=3", 0, 3.0f, 3.0f},        {"Levels=2", 0, 2.0f, 2.0f},       {"Levels=8", 0, 8.0f, 8.0f},
        {"Render_Scale=50%", 1, 3.0f, 3.0f}, {"Render_Scale=2", 1, 2.0f, 2.0f}, {"Mode=B", 2, 10.0f, 10.0f},
        {"Mode=1", 2, 10.0f, 10.0f},          {"Motion_Decay=0.5", 4, 0.5f, 0.5f},
        {"Levels=2:8", 0, 2.0f, 8.0f},        {"Motion_Decay=0.75:0.25", 4, 0.75f, 0.25f},
        // As people type them: any case, spaces for underscores, display names, unique starts.
        {"levels=3", 0, 3.0f, 3.0f},          {"Render Scale=full", 1, 1.0f, 1.0f},
        {"render_scale=75", 1, 2.0f, 2.0f},   {"Motion=0.5", 4, 0.5f, 0.5f},
        {"RENDER=au", 1, 0.0f, 0.0f},         {"mode=c", 2, 20.0f, 20.0f},
    };
    const PluginDescription plugin = samplePlugin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        std::string error;
        const std::optional<ParameterSetting> setting = resolveSetting(plugin, c.assignment, error);
        ASSERT_TRUE(setting) << error;
        EXPECT_EQ(setting->index, c.index);
        // A plain value sets both ends the same; a ramp such as Levels=2:8 keeps 2 as value and 8
        // as endValue.
        EXPECT_EQ(setting->value, c.value);
        EXPECT_EQ(setting->endValue, c.endValue);
        // at(0.0) and at(1.0) must give the two ends exactly, so a ramp starts at value and
        // finishes at endValue.
        EXPECT_EQ(setting->at(0.0), c.value);
        EXPECT_EQ(setting->at(1.0), c.endValue);
    }
}

// Each message is checked as a prefix of the error, so the list of choices after it may run on.
// Gain has no near name and gets no suggestion, while Levls gets one; M starts both Mode and
// Motion_Decay and is refused as ambiguous. Render_Scale accepts only whole indexes 0..3, so 4,
// 1.5 and -1 fail like an unknown label.
TEST(PlayerSettings, ExplainsWhatIsWrong) {
    struct Case {
        const char* assignment;
        const char* message;
    };
    const Case cases[] = {
        {"Levels", "expected Name=value, got 'Levels'"},
        {"Levls=3", "unknown parameter 'Levls' (did you mean Levels?); the module has: Levels, Render_Scale, Mode, Title, Motion_Decay"},
        {"Gain=1", "unknown parameter 'Gain'; the module has: Levels"},
        {"M=1", "parameter 'M' could be Mode or Motion_Decay; give more of the name"},
        {"Levels=9", "Levels takes values from 2 to 8, got 9"},
        {"Levels=1.99", "Levels takes values from 2 to 8, got 1.99"},
        {"Levels=abc", "'abc' is not a number (for Levels)"},
        {"Levels=2:9", "Levels takes values from 2 to 8, got 9"},
        {"Levels=2:", "'' is not a number (for Levels)"},
        {"Mode=A:B", "Mode is an option, and options cannot ramp: choose one of \"A\"=0, \"B\"=10, \"C\"=20"},
        {"Render_Scale=", "'' is not an option of Render_Scale; choose one of"},
        {"Levels=", "'' is not a number (for Levels)"},
        {"Render_Scale=40%", "'40%' is not an option of Render_Scale (did you mean \"50%\"?); choose one of \"Auto\"=0, \"Full\"=1, \"75%\"=2, \"50%\"=3, or an index 0..3"},
        {"Render_Scale=4", "'4' is not an option of Render_Scale"},
        {"Render_Scale=1.5", "'1.5' is not an option of Render_Scale"},
        {"Render_Scale=-1", "'-1' is not an option of Render_Scale"},
        {"Title=x", "Title takes text, which cannot be set from the command line"},
    };
    const PluginDescription plugin = samplePlugin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        std::string error;
        EXPECT_FALSE(resolveSetting(plugin, c.assignment, error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

// An exact comparison, so any change to spacing, order or wording fails. Columns pad to their
// widest entry, and the unset plugin minor prints as 0 in 1.0. Description and about show (none
// given). An option's default shows its value and then its label, so Mode's 20 prints as 20 "C".
TEST(PlayerDescriptionText, PrintsIdentityCapabilitiesAndOneLinePerParameter) {
    EXPECT_EQ(describeForHost(samplePlugin()),
              "id: TST1\n"
              "name: Sample\n"
              "type: effect\n"
              "api version: 2.1\n"
              "plugin version: 1.0\n"
              "description: (none given)\n"
              "about: (none given)\n"
              "set time: yes\n"
              "min inputs: 1\n"
              "max inputs: 1\n"
              "top-left orientation: no\n"
              "parameters: 5\n"
              "index | name         | display name | type     | range   | default  | visible | options\n"
              "0     | Levels       | Levels       | standard | 2..8    | 4        | yes     | -\n"
              "1     | Render_Scale | Render Scale | option   | -       | 0 \"Auto\" | yes     | \"Auto\"=0, \"Full\"=1, \"75%\"=2, \"50%\"=3\n"
              "2     | Mode         | -            | option   | -       | 20 \"C\"   | yes     | \"A\"=0, \"B\"=10, \"C\"=20\n"
              "3     | Title        | -            | text     | -       | \"hello\"  | yes     | -\n"
              "4     | Motion_Decay | -            | standard | 0..0.99 | 0.92     | no      | -\n");
}

}  // namespace
