// The loader refuses what is not an FFGL module, with a message that says why.
#include "player/module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using fx::player::PluginModule;

namespace {

struct LoadFailure {
    const char* what;
    std::string path;
    // Matched with find, so the message may say more around it.
    std::string expected;  // part of the message
};

std::string writeTextFile() {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "player_module_test_not_a_module.so";
    std::ofstream(file) << "this is text, not a shared library\n";
    return file.string();
}

TEST(PlayerModule, RefusesWhatIsNotAnFFGLModule) {
    // One file that does not exist, one that exists but is text, and the system maths library.
    // That library is a real shared library and loads, but it exports no plugMain.
    const LoadFailure cases[] = {
        {"missing file", "/nonexistent/dir/Plugin.so", "no such file"},
        {"text file", writeTextFile(), "not a loadable module"},
        {"library without plugMain", "/lib/x86_64-linux-gnu/libm.so.6", "exports no plugMain"},
    };
    for (const LoadFailure& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(PluginModule::load(c.path, error), nullptr);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Whatever the reason, the message names the path it was given.
        EXPECT_NE(error.find(c.path), std::string::npos) << "the message names the file: " << error;
    }
}

}  // namespace
