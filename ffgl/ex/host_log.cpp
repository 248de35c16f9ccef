/*
 * Keeps the host's log function, the name prefix and the once-only message set in one
 * never-destroyed state guarded by a mutex. Log copies the callback and prefix under the lock,
 * flattens the message to one line and writes it outside the lock. LogOnce records the message
 * first, then goes through Log.
 */
#include "ffgl/ex/host_log.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "ffgl/ex/no_destructor.h"
#include "platform/platform.h"

namespace ffglex {

namespace {

// Bounds what LogOnce remembers; beyond it, further new messages are dropped.
constexpr std::size_t kOnceCapacity = 256;

struct LogState {
    std::mutex mutex;
    PFNLog callback = nullptr;
    std::string name;
    std::set<std::string> loggedOnce;
};

LogState& state() {
    static NoDestructor<LogState> log;  // hosts log from their exit handlers too
    return log.get();
}

std::string oneLine(const std::string& message) {
    std::string line = message;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

void write(PFNLog callback, const std::string& line) {
    fx::platform::debuggerOutput((line + '\n').c_str());
    if (callback != nullptr) {
        // The host's function gets the line without a newline; only the debugger and stderr copies
        // add one.
        callback(line.c_str());
    } else {
        std::fputs((line + '\n').c_str(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace

void SetHostLog(PFNLog callback) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().callback = callback;
}

void SetLogName(const std::string& pluginName) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().name = pluginName;
}

void Log(const std::string& message) {
    PFNLog callback = nullptr;
    std::string line;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        callback = state().callback;
        line = (state().name.empty() ? std::string() : state().name + ": ") + oneLine(message);
    }
    // Outside the lock: a host's log function may call back into the plug-in.
    write(callback, line);
}

void LogOnce(const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        std::set<std::string>& logged = state().loggedOnce;
        // Keyed on the raw message, before prefixing or flattening, so two messages that flatten
        // to the same line are both logged.
        if (logged.count(message) != 0 || logged.size() >= kOnceCapacity) return;
        logged.insert(message);
    }
    Log(message);
}

}  // namespace ffglex
