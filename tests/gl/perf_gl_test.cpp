// The performance log's timestamps and the pass timer on a real context: queries made, read
// and deleted, lines from real GPU figures, timer state kept per context.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "framework/perf/pass_timer.h"
#include "framework/perf/perf_log.h"
#include "gpu_gl_fixture.h"
#include "unit/fake_perf_machine.h"

namespace fx {
namespace {

using gputest::GpuTest;

// Each test gets a 64x32 RGBA8 target and a program that fills it with one solid colour, so
// drawSomething gives the GPU real work to time.
class PerfGLTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        // The size matches the 64x32 that the tests pass to endFrame and that the log line must
        // show.
        ASSERT_TRUE(target.create(64, 32, TargetFormat::RGBA8));
        ASSERT_TRUE(program.Compile(gputest::kVertex, gputest::solidFragment("vec4(0.2, 0.4, 0.6, 1.0)")));
    }
    void TearDown() override {
        program.FreeGLResources();
        target.release();
    }

    void drawSomething() { gputest::drawQuad(target, program.GetGLID()); }

    RenderTarget target;
    ffglex::FFGLShader program;
};

TEST_F(PerfGLTest, LogReadsRealTimestampsAndRemakesItsQueriesAfterCleanUp) {
    perftest::FakePerfMachine machine;
    // With these variables, documents folder and existing folder, the switch writes its line to
    // /d/KyvFX/perf.log, which is the path read back below.
    machine.variables = {{"FX_PERF", ""}};
    machine.documents = "/d";
    machine.folders = {"/d/KyvFX/"};
    PerfLogSwitch logSwitch(machine, '/');
    // A reference is kept before ownership moves into the log, so the test can still look at the
    // queries the log made and deleted.
    auto owned = std::make_unique<GLFrameTimestamps>();
    GLFrameTimestamps& timestamps = *owned;
    PerfLog log(logSwitch, std::move(owned));

    // 51 frames, 0.1 s apart, span 5.0 s from first to last, so 51 / 5.0 gives the 10.2 fps the
    // line must show. The 0.002 s between each beginFrame and endFrame gives the cpu 2.00 ms.
    for (int i = 0; i <= 50; ++i) {
        machine.now = 100.0 + i * 0.1;
        log.beginFrame();
        drawSomething();
        machine.now += 0.002;
        log.endFrame(64, 32, 1.0f);
        glFinish();  // so every timestamp has arrived by the next frame
    }
    const std::string line = machine.written["/d/KyvFX/perf.log"];
    const std::regex format(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  .{16}     64x32    scale 100%   10\.2 fps  gpu +\d+\.\d\d ms \(max +\d+\.\d\d\))"
        R"(  cpu  2\.00 ms \(max  2\.00\)\n)");
    EXPECT_TRUE(std::regex_match(line, format)) << line;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A query the frames wrote must exist before release and be gone after it.
    const GLuint used = timestamps.query(0, true);
    ASSERT_TRUE(glIsQuery(used));
    log.release();
    EXPECT_FALSE(glIsQuery(used));
    EXPECT_FALSE(timestamps.made());

    // A new GL initialisation, on another context: the next frame makes them again.
    std::unique_ptr<player::HeadlessGLContext> next = gputest::makeContext();
    ASSERT_NE(next, nullptr);
    // One frame at a later time, now on the new context, with no draw.
    machine.now = 106.0;
    log.beginFrame();
    log.endFrame(64, 32, 1.0f);
    EXPECT_TRUE(timestamps.made());
    // glIsQuery gives 1 for each name that is a live query on the current context, so the sum
    // counts the queries this single frame made.
    int written = 0;
    for (int slot = 0; slot < FrameTimestamps::kSlots; ++slot)
        written += glIsQuery(timestamps.query(slot, false)) + glIsQuery(timestamps.query(slot, true));
    EXPECT_EQ(written, 2) << "one frame writes one pair";
    log.release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The fixture's context is current again before `next` is destroyed, so TearDown frees the
    // target and program on the context that made them.
    ASSERT_TRUE(context->makeCurrent());
}


class PassTimerTest : public PerfGLTest {
protected:
    // Starts every group of a frame, drawing in the main group when on the fixture's context.
    void frame(PassTimer& timer, bool draw = true) {
        // The eight groups in the order the printed line lists them.
        for (PassGroup group : {PassGroup::Stab, PassGroup::Fields, PassGroup::Hist, PassGroup::Pre, PassGroup::State,
                                PassGroup::Main, PassGroup::Blit, PassGroup::Debris}) {
            timer.start(group);
            if (draw && group == PassGroup::Main) drawSomething();
        }
        timer.report();
    }
    void frames(PassTimer& timer, int count, bool draw = true) {
        for (int i = 0; i < count; ++i) frame(timer, draw);
    }

    std::vector<std::string> printed;
    // Collects each line the timer prints instead of writing it anywhere.
    PassTimer::Print print = [this](const std::string& line) { printed.push_back(line); };
};

// Two holds on one context, so only the second letGo removes its state. 29 frames print nothing,
// and the 30th prints one line of averages.
TEST_F(PassTimerTest, PrintsThirtyFrameAveragesAndDeletesItsQueriesWithTheLastHolder) {
    PassTimer timer(true, print);
    timer.hold();
    timer.hold();
    frames(timer, 29);
    EXPECT_TRUE(printed.empty());
    frame(timer);
    ASSERT_EQ(printed.size(), 1u);
    const std::regex format(
        R"(passes ms: stab \d+\.\d{3} fields \d+\.\d{3} hist \d+\.\d{3} pre \d+\.\d{3} state \d+\.\d{3})"
        R"( main \d+\.\d{3} blit \d+\.\d{3} debris \d+\.\d{3}$)");
    EXPECT_TRUE(std::regex_match(printed[0], format)) << printed[0];
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    timer.letGo();
    EXPECT_EQ(timer.contextCount(), 1u) << "the second holder still times this context";
    timer.letGo();
    EXPECT_EQ(timer.contextCount(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Frame counts are kept per context. 15 frames run on the fixture's context. 30 run on the other
// without drawing, since the target belongs to the fixture's context, and they print once. 15 more
// back on the first complete its 30 and print the second line.
TEST_F(PassTimerTest, EachContextCountsItsOwnFrames) {
    PassTimer timer(true, print);
    timer.hold();
    frames(timer, 15);
    std::unique_ptr<player::HeadlessGLContext> other = gputest::makeContext();
    ASSERT_NE(other, nullptr);
    timer.hold();
    frames(timer, 30, false);
    EXPECT_EQ(printed.size(), 1u);
    // Lets go of the other context while it is still current.
    timer.letGo();
    ASSERT_TRUE(context->makeCurrent());
    frames(timer, 15);
    EXPECT_EQ(printed.size(), 2u);
    timer.letGo();
    EXPECT_EQ(timer.contextCount(), 0u);
}

// A timer made off prints nothing over 30 frames and keeps no context state after letGo.
TEST_F(PassTimerTest, OffTimerTouchesNoGL) {
    PassTimer timer(false, print);
    timer.hold();
    frames(timer, 30);
    timer.letGo();
    EXPECT_EQ(timer.contextCount(), 0u);
    EXPECT_TRUE(printed.empty());
}

}  // namespace
}  // namespace fx
