// Progress of a render on standard error: frames done of the total, frames per second and the
// time left, and a closing line for every render, one frame too. On a terminal one line is rewritten in place; elsewhere (logs,
// pipes) a plain line is printed at most once a second of the clock.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace fx::tools {

class Progress {
public:
    using Clock = std::function<double()>;  // seconds, monotonic

    // A `totalFrames` of 0 counts frames without a total (a stream).
    Progress(std::FILE* out, bool inPlace, int totalFrames, Clock clock);
    // Ends a line left open in place, so an error after it starts on a line of its own.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void frameDone(int framesDone);
    // The closing line: the whole render's time and `breakdown` (where the time went).
    void finish(const std::string& breakdown);

    static std::string formatDuration(double seconds);  // "0:07", "1:02:03"

private:
    std::string statusLine(int framesDone, double elapsed) const;

    std::FILE* out_;
    bool inPlace_;
    int total_;
    Clock clock_;
    double start_;
    double lastPrinted_;
    size_t lastWidth_ = 0;
    int done_ = 0;
};

// A monotonic wall clock in seconds, for the real tool.
double steadySeconds();

}  // namespace fx::tools
