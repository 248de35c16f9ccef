// The developer's pass timer: with FX_PASS_TIMES set when the library is loaded, the GPU time of
// each pass group of the frame, averaged over 30 frames and logged as one line (host_log.h).
// Its queries belong to a GL context, so the figures are kept per context; contexts may render
// on several threads.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "ffgl/ex/gl.h"
#include "ffgl/ex/gl_contexts.h"

namespace fx {

enum class PassGroup { Stab, Fields, Hist, Pre, State, Main, Blit, Debris };

class PassTimer {
public:
    static constexpr int kGroups = 8;
    static constexpr int kFramesPerLine = 30;
    using Print = std::function<void(const std::string&)>;

    PassTimer(bool on, Print print);
    // The timer of this process: on when FX_PASS_TIMES existed at load, whatever its value;
    // prints to the plug-in's log.
    static PassTimer& process();
    static bool requested(const std::optional<std::string>& passTimesVariable) { return passTimesVariable.has_value(); }

    bool on() const { return switchedOn; }

    // Instances hold the state of their context from their first pass group to their GL
    // clean-up; when the last one lets go, the context's queries are deleted.
    void hold();
    void letGo();

    // Ends the running group's query and starts the given one's.
    void start(PassGroup group);
    // End of the frame: waits for this frame's results and prints every 30th frame.
    void report();

    std::size_t contextCount();

private:
    struct ContextTimes {
        int holders = 0;
        std::array<GLuint, kGroups> queries{};
        std::array<bool, kGroups> used{};
        std::array<double, kGroups> sums{};
        int current = -1;
        int frames = 0;
    };
    ContextTimes& times();  // of the current context
    static void endCurrent(ContextTimes& times);
    // A context that is gone: its queries went with it.
    void forget(ffglex::ContextId context);

    bool switchedOn;
    Print print;
    std::mutex mutex;
    std::map<ffglex::ContextId, ContextTimes> contexts;
};

}  // namespace fx
