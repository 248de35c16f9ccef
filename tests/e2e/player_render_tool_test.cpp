// ffgl-render refuses bad input with a clear message and a distinct exit code.
#include "e2e/player_tool_run.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerRenderTool, RefusesBadCommandLinesAndModules) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"", 2, "ffgl-render: no module given"},
        {"--info", 2, "ffgl-render: --info needs a value"},
        {"m.so -i in.png", 2, "give -i IN.png and -o OUT.png, --demo OUTDIR or --benchmark"},
        {"m.so --demo out --size 640", 2, "--size takes WxH, for example 640x360, got '640'"},
        {"m.so --demo out --frames 1.5", 2, "--frames takes a whole number of at least 1, got '1.5'"},
        {"m.so --demo out --fps 0", 2, "--fps takes a number above 0, got '0'"},
        {"m.so --demo out --bogus", 2, "unexpected argument '--bogus'"},
        {"--info /nonexistent/Plugin.so", 1, "ffgl-render: cannot load '/nonexistent/Plugin.so': no such file"},
        {"--info /lib/x86_64-linux-gnu/libm.so.6", 1, "is not an FFGL plug-in: it exports no plugMain"},
        {"/nonexistent/Plugin.so -i in.png -o out.png", 1, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = runRenderTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
