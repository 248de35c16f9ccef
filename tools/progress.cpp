/*
 * Prints status lines timed by the injected clock, each only after a minimum interval since the
 * last one, and a closing summary in finish. In place, each line starts with a carriage return and
 * is padded to the previous line's width. lastWidth_ also tells the destructor whether a line was
 * left open.
 */
#include "tools/progress.h"

#include <chrono>
#include <cmath>

namespace fx::tools {
namespace {

// A terminal line is redrawn at most this often, a log line written at most once a second.
constexpr double kTerminalInterval = 0.2;
constexpr double kLogInterval = 1.0;

}  // namespace

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Progress::Progress(std::FILE* out, bool inPlace, int totalFrames, Clock clock)
    : out_(out), inPlace_(inPlace), total_(totalFrames), clock_(std::move(clock)), start_(clock_()),
      lastPrinted_(start_) {}

Progress::~Progress() {
    if (lastWidth_ > 0) std::fputc('\n', out_);
}

std::string Progress::formatDuration(double seconds) {
    // Rounded to whole seconds, with negatives taken as zero: 3723.4 gives "1:02:03" and 65 gives
    // "1:05".
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

std::string Progress::statusLine(int framesDone, double elapsed) const {
    // The rate is the mean over the whole run rather than the last interval; with no total, no
    // time left is estimated.
    const double rate = elapsed > 0.0 ? framesDone / elapsed : 0.0;
    char text[128];
    if (total_ <= 0) {
        std::snprintf(text, sizeof text, "frame %d  %.1f fps", framesDone, rate);
        return text;
    }
    std::snprintf(text, sizeof text, "frame %d/%d  %.1f fps  %s left", framesDone, total_, rate,
                  rate > 0.0 ? formatDuration((total_ - framesDone) / rate).c_str() : "-:--");
    return text;
}

void Progress::frameDone(int framesDone) {
    done_ = framesDone;
    const double now = clock_();
    // With a known total, the last frame is not printed here, because finish writes the closing
    // line for it.
    if (now - lastPrinted_ < (inPlace_ ? kTerminalInterval : kLogInterval) || (total_ > 0 && framesDone >= total_))
        return;
    lastPrinted_ = now;
    const std::string line = statusLine(framesDone, now - start_);
    if (inPlace_) {
        // Pad over the end of a longer previous line.
        std::fprintf(out_, "\r%-*s", static_cast<int>(lastWidth_), line.c_str());
        lastWidth_ = line.size();
    } else {
        std::fprintf(out_, "%s\n", line.c_str());
    }
    std::fflush(out_);
}

void Progress::finish(const std::string& breakdown) {
    const double elapsed = clock_() - start_;
    char text[160];
    // Uses done_, the last count given to frameDone, so it reads 0 frames if frameDone was never
    // called.
    std::snprintf(text, sizeof text, "%d %s in %s (%.1f fps)", done_, done_ == 1 ? "frame" : "frames",
                  formatDuration(elapsed).c_str(), elapsed > 0.0 ? done_ / elapsed : 0.0);
    const std::string line = std::string(text) + (breakdown.empty() ? "" : ": " + breakdown);
    if (inPlace_)
        std::fprintf(out_, "\r%-*s\n", static_cast<int>(lastWidth_), line.c_str());
    else
        std::fprintf(out_, "%s\n", line.c_str());
    // Marks the line as ended, so the destructor adds no second newline.
    lastWidth_ = 0;
    std::fflush(out_);
}

}  // namespace fx::tools
