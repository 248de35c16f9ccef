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

// The output without the lines the EGL loader prints itself: on Zink it may warn of a screen
// it could not make before it makes one.
inline std::string withoutLoaderLines(const std::string& output) {
    std::string kept;
    for (size_t start = 0, end; start < output.size(); start = end + 1) {
        end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (output.compare(start, 7, "libEGL ") != 0) kept.append(output, start, end + 1 - start);
    }
    return kept;
}

inline ToolRun runRenderTool(const std::string& arguments) {
    ToolRun run = runCommand(std::string(FX_RENDER_TOOL) + " " + arguments);
    run.output = withoutLoaderLines(run.output);
    return run;
}
