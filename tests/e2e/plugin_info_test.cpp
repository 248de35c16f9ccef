// What a host sees of the built module: identity, capabilities and the parameter table,
// with the host contract checked after every call that touches GL.
#include "e2e/player_tool_run.h"
#include "player/gl_context.h"
#include "player/host_contract.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/module.h"
#include "reference/parameter_table.h"

#include <gtest/gtest.h>

using namespace fx::player;
using fx::reference::parameterTable;
using fx::reference::ParameterRow;

namespace {

// Each test gets a freshly loaded module with an initialised host; if loading fails, the ASSERT
// ends SetUp before host_ is made, which is why TearDown checks host_ before deinitialising.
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
    // With a null instance the module is described without one; a failed describe records a
    // non-fatal failure and returns an empty description, so the caller's own checks fail without
    // reading an empty optional.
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
    // The module must answer that it does not take top-left texture orientation.
    EXPECT_EQ(host_->capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), FF_FALSE);
}

// Compares the described parameters with the reference table row by row and in the same order, so
// adding, removing or reordering a parameter on either side fails here.
TEST_F(PluginInfo, ListsTheParameterTable) {
    const PluginDescription plugin = describe();
    const std::vector<ParameterRow>& rows = parameterTable();
    ASSERT_EQ(plugin.parameters.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ParameterDescription& p = plugin.parameters[i];
        const ParameterRow& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(p.index, i);
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(p.type, row.type);
        EXPECT_TRUE(p.visible);
        EXPECT_EQ(p.range.min, row.min);
        EXPECT_EQ(p.range.max, row.max);
        EXPECT_EQ(p.defaultValue, row.defaultValue);
        EXPECT_EQ(p.optionLabels, row.labels);
        // Each option element's value must equal its position: element e has value e.
        for (size_t e = 0; e < p.optionValues.size(); ++e) EXPECT_EQ(p.optionValues[e], float(e));
    }
}

// Needs a headless GL context. The contract is built on the bound framebuffer and its viewport,
// and its violations must stay empty after both instantiation and de-instantiation. Display names
// and option labels are read here through an instance.
TEST_F(PluginInfo, AnInstanceShowsDisplayNamesAndLeavesTheHostStateAlone) {
    std::string error;
    const auto context = HeadlessGLContext::create(error);
    ASSERT_NE(context, nullptr) << "no headless GL context: " << error;
    const auto framebuffer = HostFramebuffer::create(64, 36, error);
    ASSERT_NE(framebuffer, nullptr) << error;
    // Bound before the contract is built, so the contract is made while this framebuffer is the
    // bound one.
    framebuffer->bind();
    const HostContract contract(framebuffer->id(), framebuffer->viewport());

    const FFInstanceID instance = host_->instantiate(framebuffer->viewport());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(contract.violations(), std::vector<std::string>{}) << "after instantiation";

    const PluginDescription plugin = describe(instance);
    ASSERT_EQ(plugin.parameters.size(), parameterTable().size());
    for (size_t i = 0; i < plugin.parameters.size(); ++i) {
        EXPECT_EQ(plugin.parameters[i].displayName, parameterTable()[i].displayName);
        EXPECT_EQ(plugin.parameters[i].optionLabels, parameterTable()[i].labels);
    }

    EXPECT_TRUE(host_->deinstantiate(instance));
    EXPECT_EQ(contract.violations(), std::vector<std::string>{}) << "after de-instantiation";
}

// The --info output is searched for chosen lines, including the 21-parameter count and the
// Hue_Shift row with its padded columns.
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
    // The output must begin with the read error, so no message about a setting may come before it.
    EXPECT_EQ(typedNames.output.rfind("ffgl-render: cannot read 'in.png': No such file or directory", 0), 0u) << typedNames.output;
    const ToolRun wrongLabel = runRenderTool(render + "Render_Scale=40%");
    EXPECT_EQ(wrongLabel.exitCode, 2);
    // A label that matches no option fails with exit code 2, just as a wrong name does.
    EXPECT_NE(wrongLabel.output.find("'40%' is not an option of Render_Scale"), std::string::npos) << wrongLabel.output;
}

}  // namespace
