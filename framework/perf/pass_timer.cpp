/*
 * Times pass groups on the GPU with one GL_TIME_ELAPSED query per group, kept per GL context in a
 * mutex-guarded map. The process-wide timer is built at library load from FX_PASS_TIMES. process()
 * also registers, on its first call, a context-table callback so that gone contexts are forgotten.
 * Within a frame, start ends the running query and begins the next. report then waits for each
 * used group's result, adds it in milliseconds, and on every 30th frame prints the averages and
 * clears the sums. hold and letGo count instances per context, and the last letGo deletes the
 * queries.
 */
#include "framework/perf/pass_timer.h"

#include <cstdio>

#include "ffgl/ex/host_log.h"
#include "ffgl/ex/no_destructor.h"
#include "platform/platform.h"
#include <utility>

namespace fx {

namespace {

// Read when the library is loaded, so a tool can set the variable just before loading it. Never
// destroyed: a host's exit handlers may still release instances that hold it.
ffglex::NoDestructor<PassTimer> processTimer(PassTimer::requested(platform::environmentVariable("FX_PASS_TIMES")),
                                             [](const std::string& line) { ffglex::Log(line); });

// Each sum covers kFramesPerLine frames, so dividing by 30 gives milliseconds per frame. The
// labels follow the PassGroup enum's order.
std::string passLine(const std::array<double, PassTimer::kGroups>& sums) {
    char text[256];
    const double n = PassTimer::kFramesPerLine;
    std::snprintf(text, sizeof text,
                  "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f",
                  sums[0] / n, sums[1] / n, sums[2] / n, sums[3] / n, sums[4] / n, sums[5] / n, sums[6] / n,
                  sums[7] / n);
    return text;
}

}  // namespace

PassTimer::PassTimer(bool on, Print print) : switchedOn(on), print(std::move(print)) {}

PassTimer& PassTimer::process() {
    // The lambda runs only on the first call, so the forget callback is registered exactly once
    // however often process() is called.
    static const bool forgetsGoneContexts = [] {
        ffglex::ContextTable::Shared().OnForget([](ffglex::ContextId context) { processTimer.get().forget(context); });
        return true;
    }();
    (void)forgetsGoneContexts;
    return processTimer.get();
}

PassTimer::ContextTimes& PassTimer::times() {
    const ffglex::ContextId context = ffglex::ContextTable::Shared().Current();
    std::lock_guard<std::mutex> lock(mutex);
    // A map's elements stay where they are: only this context's thread uses its own.
    return contexts[context];
}

void PassTimer::hold() {
    if (switchedOn) ++times().holders;
}

void PassTimer::letGo() {
    if (!switchedOn) return;
    const ffglex::ContextId context = ffglex::ContextTable::Shared().Current();
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = contexts.find(context);
    // Returns while other holders remain: with two holders, the first letGo leaves one and keeps
    // the queries.
    if (found == contexts.end() || --found->second.holders > 0) return;
    ContextTimes& released = found->second;
    endCurrent(released);
    // Queries are generated lazily in start, so a zero first name means this context never started
    // a group.
    if (released.queries[0] != 0) glDeleteQueries(kGroups, released.queries.data());
    contexts.erase(found);
}

std::size_t PassTimer::contextCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return contexts.size();
}

void PassTimer::forget(ffglex::ContextId context) {
    std::lock_guard<std::mutex> lock(mutex);
    // No glDeleteQueries here: the context and its query names are already gone.
    contexts.erase(context);
}

void PassTimer::endCurrent(ContextTimes& times) {
    if (times.current < 0) return;
    // GL allows only one active query per target, so the running group must end before the next
    // begins.
    glEndQuery(GL_TIME_ELAPSED);
    times.current = -1;
}

void PassTimer::start(PassGroup group) {
    if (!switchedOn) return;
    ContextTimes& t = times();
    // All kGroups queries are generated together on the first start in this context.
    if (t.queries[0] == 0) glGenQueries(kGroups, t.queries.data());
    endCurrent(t);
    const int index = static_cast<int>(group);
    glBeginQuery(GL_TIME_ELAPSED, t.queries[index]);
    t.used[index] = true;
    t.current = index;
}

void PassTimer::report() {
    if (!switchedOn) return;
    ContextTimes& t = times();
    endCurrent(t);
    for (int i = 0; i < kGroups; ++i) {
        if (!t.used[i]) continue;
        GLuint64 nanoseconds = 0;
        // GL_QUERY_RESULT blocks until the GPU has finished the group; only used groups are read,
        // because an unstarted query has no result.
        glGetQueryObjectui64v(t.queries[i], GL_QUERY_RESULT, &nanoseconds);
        // Nanoseconds to milliseconds: 2,500,000 ns adds 2.5.
        t.sums[i] += static_cast<double>(nanoseconds) / 1e6;
        t.used[i] = false;
    }
    // frames counts up from 1, so frames 30, 60, 90 and so on print; any other frame returns with
    // its sums kept.
    if (++t.frames % kFramesPerLine != 0) return;
    print(passLine(t.sums));
    t.sums.fill(0.0);
}

}  // namespace fx
