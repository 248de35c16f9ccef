// What a host sees of the built module: identity, capabilities and the 21 parameters,
// with the host contract checked after every call that touches GL.
#include "e2e/player_tool_run.h"
#include "player/gl_context.h"
#include "player/host_contract.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/module.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fx::player;

namespace {

class PluginInfo : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        module_ = PluginModule::load(FX_MODULE_PATH, error);
        ASSERT_NE(module_, nullptr) << error;
        host_ = std::make_unique<FFGLHost>(*module_);
        ASSERT_TRUE(host_->initialise());
    }
    void TearDown() override {
        if (host_) {
            EXPECT_TRUE(host_->deinitialise());
        }
    }
    PluginDescription describe(FFInstanceID instance = nullptr) const {
        std::string error;
        const std::optional<PluginDescription> description = host_->describe(instance, error);
        EXPECT_TRUE(description) << error;
        return description.value_or(PluginDescription{});
    }

    std::unique_ptr<PluginModule> module_;
    std::unique_ptr<FFGLHost> host_;
};

TEST_F(PluginInfo, IdentityAndCapabilities) {
    EXPECT_TRUE(module_->hasLogCallback());
    const PluginDescription plugin = describe();
    EXPECT_EQ(plugin.id, "KV71");
    EXPECT_EQ(plugin.name, "Zade Kestrovane");
    EXPECT_EQ(plugin.type, FF_EFFECT);
    EXPECT_EQ(plugin.apiMajor, 2u);
    EXPECT_EQ(plugin.apiMinor, 1u);
    EXPECT_EQ(plugin.pluginMajor, 1u);
    EXPECT_EQ(plugin.pluginMinor, 0u);
    EXPECT_EQ(plugin.description, "");
    EXPECT_EQ(plugin.about, "");
    EXPECT_TRUE(plugin.supportsSetTime);
    EXPECT_EQ(plugin.minInputs, 1u);
    EXPECT_EQ(plugin.maxInputs, 1u);
    EXPECT_EQ(host_->capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), FF_FALSE);
}

TEST_F(PluginInfo, ListsTheEffectsParametersThenTheFrameworks) {
    const PluginDescription plugin = describe();
    ASSERT_EQ(plugin.parameters.size(), 21u);
    const char* names[] = {"Levels",      "Hue_Shift",    "Edges",   "Saturation", "Volume_3D", "Mix",
                           "Motion_Mode", "Motion",       "Motion_Sens", "Motion_Decay", "Studio_3D", "Debris",
                           "Collide",     "Ground",       "Material", "Edge_Smooth", "Inertia",  "Scope",
                           "Mask_Source", "Luma_Key",     "Render_Scale"};
    for (size_t i = 0; i < plugin.parameters.size(); ++i) {
        const ParameterDescription& p = plugin.parameters[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.index, i);
        EXPECT_EQ(p.name, names[i]);
        EXPECT_TRUE(p.visible);
        EXPECT_TRUE(p.type == FF_TYPE_STANDARD || p.type == FF_TYPE_OPTION) << p.type;
    }

    struct Range {
        const char* name;
        float min, max, defaultValue;
    };
    const Range ranges[] = {{"Levels", 2, 8, 4},        {"Hue_Shift", 0, 1, 0.3f}, {"Motion_Decay", 0, 0.99f, 0.92f},
                            {"Inertia", 0, 2, 1},       {"Debris", 0, 1, 0.35f},  {"Luma_Key", 0, 1, 0.12f},
                            {"Studio_3D", 0, 1, 0}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        const ParameterDescription* p = plugin.findParameter(r.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->type, FF_TYPE_STANDARD);
        EXPECT_EQ(p->range.min, r.min);
        EXPECT_EQ(p->range.max, r.max);
        EXPECT_EQ(p->defaultValue, r.defaultValue);
    }

    struct Option {
        const char* name;
        float defaultValue;
        std::vector<std::string> labels;
    };
    const Option options[] = {
        {"Motion_Mode", 0, {"No Motion", "Motion"}},
        {"Material", 0, {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
                         "Sparks", "Sand Dust", "Digital"}},
        {"Scope", 0, {"Full Frame", "Person"}},
        {"Mask_Source", 0, {"Alpha (KyvAlpha)", "Luma Key"}},
        {"Render_Scale", 0, {"Auto", "Full", "75%", "50%"}},
    };
    for (const Option& o : options) {
        SCOPED_TRACE(o.name);
        const ParameterDescription* p = plugin.findParameter(o.name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->type, FF_TYPE_OPTION);
        EXPECT_EQ(p->defaultValue, o.defaultValue);
        EXPECT_EQ(p->optionLabels, o.labels);
        for (size_t i = 0; i < p->optionValues.size(); ++i) EXPECT_EQ(p->optionValues[i], float(i));
    }
}

TEST_F(PluginInfo, AnInstanceShowsDisplayNamesAndLeavesTheHostStateAlone) {
    std::string error;
    const auto context = HeadlessGLContext::create(error);
    ASSERT_NE(context, nullptr) << "no headless GL context: " << error;
    const auto framebuffer = HostFramebuffer::create(64, 36, error);
    ASSERT_NE(framebuffer, nullptr) << error;
    framebuffer->bind();
    const HostContract contract(framebuffer->id(), framebuffer->viewport());

    const FFInstanceID instance = host_->instantiate(framebuffer->viewport());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(contract.violations(), std::vector<std::string>{}) << "after instantiation";

    const PluginDescription plugin = describe(instance);
    for (const ParameterDescription& p : plugin.parameters) {
        std::string expected = p.name;
        std::replace(expected.begin(), expected.end(), '_', ' ');
        EXPECT_EQ(p.displayName, expected);
    }
    EXPECT_EQ(plugin.findParameter("Hue_Shift")->displayName, "Hue Shift");
    EXPECT_EQ(plugin.findParameter("Mask_Source")->optionLabels[0], "Alpha (KyvAlpha)");

    EXPECT_TRUE(host_->deinstantiate(instance));
    EXPECT_EQ(contract.violations(), std::vector<std::string>{}) << "after de-instantiation";
}

TEST_F(PluginInfo, RenderToolPrintsTheSameAndChecksSettingNames) {
    const ToolRun info = runRenderTool(std::string("--info ") + FX_MODULE_PATH);
    EXPECT_EQ(info.exitCode, 0) << info.output;
    for (const char* expected : {"id: KV71\n", "name: Zade Kestrovane\n", "set time: yes\n", "parameters: 21\n",
                                 "| Hue_Shift    | Hue Shift    | standard | 0..1    | 0.3",
                                 "\"Auto\"=0, \"Full\"=1, \"75%\"=2, \"50%\"=3\n"})
        EXPECT_NE(info.output.find(expected), std::string::npos) << expected << "\n" << info.output;

    const std::string render = std::string(FX_MODULE_PATH) + " -i in.png -o out.png --set ";
    const ToolRun wrongName = runRenderTool(render + "Rendr_Scale=50%");
    EXPECT_EQ(wrongName.exitCode, 2);
    EXPECT_NE(wrongName.output.find("unknown parameter 'Rendr_Scale' (did you mean Render_Scale?)"), std::string::npos)
        << wrongName.output;
    // Names as a user types them pass, and the run goes on to the (missing) input.
    const ToolRun typedNames = runRenderTool(render + "'hue shift=0.5' --set mask_source=alpha --set render=50%");
    EXPECT_EQ(typedNames.exitCode, 2);
    EXPECT_EQ(typedNames.output.rfind("ffgl-render: cannot open 'in.png'", 0), 0u) << typedNames.output;
    const ToolRun wrongLabel = runRenderTool(render + "Render_Scale=40%");
    EXPECT_EQ(wrongLabel.exitCode, 2);
    EXPECT_NE(wrongLabel.output.find("'40%' is not an option of Render_Scale"), std::string::npos) << wrongLabel.output;
}

}  // namespace
