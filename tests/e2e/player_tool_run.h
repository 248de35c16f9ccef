// Runs a command (the built ffgl-render, FFmpeg's tools) and collects its exit code and output.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ToolRun {
    int exitCode;
    std::string output;
};

// `command` is a shell command line; its standard error is merged into the output unless
// the command redirects it.
inline ToolRun runCommand(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, "popen failed"};
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline ToolRun runRenderTool(const std::string& arguments) {
    return runCommand(std::string(FX_RENDER_TOOL) + " " + arguments);
}
