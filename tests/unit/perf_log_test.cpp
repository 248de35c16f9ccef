// The performance log's switch, window and line, on a hand-set clock, environment and file
// system, with GPU timestamps whose arrival the test decides.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/perf/pass_timer.h"
#include "framework/perf/perf_log.h"
#include "unit/fake_perf_machine.h"

namespace fx {
namespace {

using perftest::FakePerfMachine;

// Timestamps that arrive only when the test says so.
struct TimestampScript {
    // Counts make calls, so a test can tell whether queries were created and whether they were
    // created again.
    int makes = 0;
    // Whether queries exist now: make sets it and release clears it.
    bool made = false;
    std::vector<std::string> writes;  // "b0", "e0", ...
    // One optional begin/end pair per slot; an empty entry means that slot's results have not
    // arrived.
    std::array<std::optional<std::pair<uint64_t, uint64_t>>, FrameTimestamps::kSlots> arrived;
};

// Records each write in order and returns each arrived pair exactly once, so a slot reads as
// pending until the test fills it.
class ScriptedTimestamps final : public FrameTimestamps {
public:
    explicit ScriptedTimestamps(TimestampScript& script) : script(script) {}
    bool made() const override { return script.made; }
    void make() override {
        ++script.makes;
        script.made = true;
    }
    void release() override { script.made = false; }
    void writeBegin(int slot) override { script.writes.push_back("b" + std::to_string(slot)); }
    void writeEnd(int slot) override { script.writes.push_back("e" + std::to_string(slot)); }
    // Returns false while nothing has arrived; a pair is consumed by its first read, so a second
    // read of the same slot is pending again.
    bool read(int slot, uint64_t& begin, uint64_t& end) override {
        if (!script.arrived[slot]) return false;
        std::tie(begin, end) = *script.arrived[slot];
        script.arrived[slot].reset();
        return true;
    }

private:
    // A reference to the test's script, so the test can inspect what the log did through the
    // object the log owns.
    TimestampScript& script;
};

// One instance's log on its own process-wide switch, driven frame by frame.
class PerfLogTest : public ::testing::Test {
protected:
    // Frames start every 0.1 s and each spends 2 ms between beginFrame and endFrame, which is the
    // CPU time the line reports.
    static constexpr double kFrameSeconds = 0.1;
    static constexpr double kCpuSeconds = 0.002;

    // Each log shares logSwitch and gets its own scripted timestamps that write into the fixture's
    // script.
    PerfLog makeLog() { return PerfLog(logSwitch, std::make_unique<ScriptedTimestamps>(script)); }

    // One frame starting at `start`; its render hook takes 2 ms.
    void frame(PerfLog& log, double start, int width = 640, int height = 360, float scale = 1.0f) {
        // The fake clock is set before each call, so beginFrame reads exactly start and endFrame
        // reads start plus 2 ms.
        machine.now = start;
        log.beginFrame();
        machine.now = start + kCpuSeconds;
        log.endFrame(width, height, scale);
    }
    // Frames every 0.1 s from `from` up to, not including, `until`; returns the next start.
    double framesUntil(PerfLog& log, double from, double until) {
        // Starts are recomputed from `from` rather than summed, so the 0.1 s steps gather no
        // drift; the 1e-9 margin keeps a start equal to `until` out, so 100 to 105 runs 50 frames
        // and returns 105.
        int i = 0;
        double start = from;
        for (; start < until - 1e-9; start = from + ++i * kFrameSeconds) frame(log, start);
        return start;
    }

    // Supplies the clock, environment variables, documents folder and files the log reads, and
    // records every append attempt and what was written.
    FakePerfMachine machine;
    // The switch joins folder paths with '/'.
    PerfLogSwitch logSwitch{machine, '/'};
    TimestampScript script;
};

// With neither the FX_PERF variable nor a perf_on marker, logging stays off even though a folder
// exists: no query is made and no append is tried.
TEST_F(PerfLogTest, WithoutVariableOrMarkerNoQueryIsMadeAndNoFileTouched) {
    machine.documents = "/home/vj/Documents";
    machine.folders = {"/home/vj/Documents/KyvFX/"};
    PerfLog log = makeLog();
    framesUntil(log, 100.0, 120.0);
    EXPECT_FALSE(log.enabled());
    EXPECT_EQ(script.makes, 0);
    EXPECT_TRUE(script.writes.empty());
    EXPECT_TRUE(machine.appendAttempts.empty());
}

// An empty FX_PERF value is enough to turn logging on; with no folder on disk, the single append
// attempt writes nothing.
TEST_F(PerfLogTest, VariableWithoutAnyFolderOnDiskWritesNothing) {
    machine.variables = {{"FX_PERF", ""}, {"USERPROFILE", "/home/vj"}};
    machine.documents = "/home/vj/Documents";
    PerfLog log = makeLog();
    framesUntil(log, 100.0, 106.0);
    EXPECT_TRUE(log.enabled());
    // The line is due after five seconds and goes to the first candidate, which does not exist.
    EXPECT_EQ(machine.appendAttempts, std::vector<std::string>{"/home/vj/Documents/KyvFX/perf.log"});
    EXPECT_TRUE(machine.written.empty());
}

// The marker turns logging on without the variable, and the log goes to the first candidate that
// holds a marker, not to the first folder that exists; eleven seconds give two lines.
TEST_F(PerfLogTest, MarkerInTheThirdCandidateLogsThereUntilItIsDeleted) {
    machine.documents = "/d";
    machine.variables = {{"OneDrive", "/od"}, {"USERPROFILE", "/u"}, {"PUBLIC", "/p"}};
    machine.folders = {"/d/KyvFX/", "/u/Documents/KyvFX/", "/p/Documents/KyvFX/"};
    machine.files = {"/u/Documents/KyvFX/perf_on", "/p/Documents/KyvFX/perf_on"};
    const std::string logFile = "/u/Documents/KyvFX/perf.log";
    PerfLog log = makeLog();

    double next = framesUntil(log, 100.0, 111.0);
    EXPECT_EQ(machine.linesIn(logFile), 2u);
    EXPECT_EQ(machine.written.size(), 1u) << "only the marker's folder gets the log";

    // Deleting the markers changes nothing until the switch's next look; after it the log is off
    // and the count stays at two lines through 130 s.
    machine.files.erase("/u/Documents/KyvFX/perf_on");
    machine.files.erase("/p/Documents/KyvFX/perf_on");
    next = framesUntil(log, next, 112.15);  // the instance looks again at 112
    EXPECT_FALSE(log.enabled());
    framesUntil(log, next, 130.0);
    EXPECT_EQ(machine.linesIn(logFile), 2u);
}

// The line is written inside the frame that crosses five seconds and reports that frame's size and
// scale; with no GPU sample the average shows -1.00 and the max 0.00.
TEST_F(PerfLogTest, FirstLineComesFiveSecondsAfterLoggingStarts) {
    machine.variables = {{"FX_PERF", "1"}};
    machine.documents = "/d";
    machine.folders = {"/d/KyvFX/"};
    PerfLog log = makeLog();
    const double next = framesUntil(log, 100.0, 105.0);  // the last frame ends at 104.902
    EXPECT_EQ(machine.linesIn("/d/KyvFX/perf.log"), 0u);
    frame(log, next, 1920, 1080, 0.75f);
    ASSERT_EQ(machine.linesIn("/d/KyvFX/perf.log"), 1u);
    // 51 frames in 5.002 s; every frame took 2 ms on the CPU; no GPU timestamp arrived.
    EXPECT_EQ(machine.written["/d/KyvFX/perf.log"],
              "2026-12-13 15:00:00  Zade Kestrovane    1920x1080  scale  75%   10.2 fps  gpu  -1.00 ms (max   0.00)"
              "  cpu  2.00 ms (max  2.00)\n");
}

// Timestamp slots are used in turn; a frame whose slot has not been read back is left untimed
// rather than made to wait.
TEST_F(PerfLogTest, SlotStillInFlightSkipsTheFramesGpuFigureInsteadOfWaiting) {
    machine.variables = {{"FX_PERF", "1"}};
    machine.documents = "/d";
    machine.folders = {"/d/KyvFX/"};
    PerfLog log = makeLog();
    for (int i = 0; i < 5; ++i) frame(log, 100.0 + i * 0.1);
    // Four frames fill the ring; the fifth finds slot 0 still in flight and is not timed.
    EXPECT_EQ(script.writes, (std::vector<std::string>{"b0", "e0", "b1", "e1", "b2", "e2", "b3", "e3"}));

    // Slot 0's pair spans 1 ms to 4 ms, a GPU time of 3 ms.
    script.arrived[0] = std::make_pair(uint64_t{1'000'000}, uint64_t{4'000'000});
    script.arrived[1] = std::make_pair(uint64_t{7'000'000}, uint64_t{7'000'000});  // end not later: ignored
    // This frame reads slot 0 back, frees it and times itself in slot 0 again.
    frame(log, 100.5);
    EXPECT_EQ(script.writes.size(), 10u);
    EXPECT_EQ(script.writes[8], "b0");
    EXPECT_EQ(script.writes[9], "e0");

    // By 105.1 a line is due; the one valid sample gives both an average and a max of 3.00.
    framesUntil(log, 100.6, 105.1);
    const std::string line = machine.written["/d/KyvFX/perf.log"];
    EXPECT_NE(line.find("gpu   3.00 ms (max   3.00)"), std::string::npos) << line;
}

// release drops the queries, and the next frame makes new ones; the ring position carries on, so
// that frame is timed in slot 2.
TEST_F(PerfLogTest, ReleaseForgetsTheTimestampsAndTheNextFrameMakesThemAgain) {
    machine.variables = {{"FX_PERF", "1"}};
    PerfLog log = makeLog();
    frame(log, 100.0);
    frame(log, 100.1);
    log.release();
    EXPECT_FALSE(script.made);
    script.writes.clear();
    frame(log, 100.2);
    EXPECT_EQ(script.makes, 2);
    // Nothing is pending on the new queries: the frame is timed.
    EXPECT_EQ(script.writes, (std::vector<std::string>{"b2", "e2"}));
}

// Two instances drawing at 60 fps for almost 9 s share one switch, which reads FX_PERF only once
// every three seconds for both together.
TEST_F(PerfLogTest, InstancesShareOneLookAtTheSwitchEveryThreeSeconds) {
    machine.variables = {{"FX_PERF", "1"}};
    PerfLog first = makeLog();
    TimestampScript secondScript;
    PerfLog second(logSwitch, std::make_unique<ScriptedTimestamps>(secondScript));
    for (double start = 100.0; start < 108.9; start += 1.0 / 60.0) {
        frame(first, start);
        frame(second, start);
    }
    EXPECT_TRUE(second.enabled());
    EXPECT_EQ(machine.perfVariableReads, 3) << "looked at 100, 103 and 106 s";
}

// With no candidate folder at first, the list is built again at a later look and finds the marker
// under the newly set variable, yet the documents folder is asked for only once.
TEST_F(PerfLogTest, EmptyFolderListIsBuiltAgainWithoutAskingTheShellAgain) {
    PerfLog log = makeLog();
    const double next = framesUntil(log, 100.0, 101.0);
    EXPECT_FALSE(log.enabled());
    machine.variables = {{"OneDrive", "/od"}};
    machine.folders = {"/od/Documents/KyvFX/"};
    machine.files = {"/od/Documents/KyvFX/perf_on"};
    framesUntil(log, next, 109.0);
    EXPECT_EQ(machine.linesIn("/od/Documents/KyvFX/perf.log"), 1u);
    EXPECT_EQ(machine.documentsAsked, 1);
}

// Candidates are the documents folder, then each of three environment variables with Documents
// appended, in that order; empty or unset values and an empty documents path add nothing, and only
// the appended parts use the given separator.
TEST(PerfLogFolders, CandidatesInOrderWithTheGivenSeparator) {
    const auto environment = [](const char* name) -> std::optional<std::string> {
        const std::string n = name;
        if (n == "OneDrive") return std::string("C:\\Users\\vj\\OneDrive");
        if (n == "USERPROFILE") return std::string();  // empty: adds nothing
        if (n == "PUBLIC") return std::string("C:\\Users\\Public");
        return std::nullopt;
    };
    EXPECT_EQ(candidateFolders("C:\\Users\\vj\\Documents", environment, '\\'),
              (std::vector<std::string>{"C:\\Users\\vj\\Documents\\KyvFX\\",
                                        "C:\\Users\\vj\\OneDrive\\Documents\\KyvFX\\",
                                        "C:\\Users\\Public\\Documents\\KyvFX\\"}));
    EXPECT_EQ(candidateFolders("", environment, '/'),
              (std::vector<std::string>{"C:\\Users\\vj\\OneDrive/Documents/KyvFX/",
                                        "C:\\Users\\Public/Documents/KyvFX/"}));
    // With no variables set, only the documents folder remains.
    EXPECT_EQ(candidateFolders("/home/vj/Documents", [](const char*) { return std::nullopt; }, '/'),
              std::vector<std::string>{"/home/vj/Documents/KyvFX/"});
}

// Fixed-width columns: the size right-aligned, the scale as a whole percent, fps with one decimal
// and times with two, so 99.999 prints as 100.00 and 0.004 as 0.00.
TEST(PerfLogLine, ExactFormat) {
    PerfLogLine line;
    line.dateTime = "2026-12-13 15:00:00";
    line.pluginName = registeredPluginName();
    line.width = 640;
    line.height = 360;
    line.scale = 0.5f;
    line.fps = 1234.5;
    line.gpuAverage = 12.25;
    line.gpuMax = 99.999;
    line.cpuAverage = 123.5;
    line.cpuMax = 0.004;
    EXPECT_EQ(formatPerfLogLine(line),
              "2026-12-13 15:00:00  Zade Kestrovane     640x360   scale  50%  1234.5 fps  gpu  12.25 ms (max 100.00)"
              "  cpu 123.50 ms (max  0.00)\n");
}

// Pass timing is requested whenever the variable exists, so even an empty value or "0" turns it
// on.
TEST(PassTimerSwitch, AnyValueOfTheVariableTurnsItOn) {
    EXPECT_FALSE(PassTimer::requested(std::nullopt));
    EXPECT_TRUE(PassTimer::requested(std::string()));
    EXPECT_TRUE(PassTimer::requested(std::string("0")));
}

}  // namespace
}  // namespace fx
