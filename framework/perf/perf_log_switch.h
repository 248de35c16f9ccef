// The process-wide switch of the performance log: on when FX_PERF exists or a "perf_on" marker
// sits in one of the candidate folders, which also decides where "perf.log" goes.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/perf/perf_system.h"

namespace fx {

// The folders, each ending with the separator, in the order they are tried: the documents
// folder, then OneDrive, USERPROFILE and PUBLIC followed by Documents; missing or empty
// sources add nothing. No folder is ever created.
std::vector<std::string> candidateFolders(const std::string& documentsFolder,
                                          const std::function<std::optional<std::string>(const char*)>& environment,
                                          char separator);

// What one look found: whether the log is on, and where "perf.log" goes (empty: the current folder).
struct PerfLogState {
    bool on = false;
    std::string folder;
};

// Instances on several threads share it: every look is taken under its lock.
class PerfLogSwitch {
public:
    static constexpr double kCheckSeconds = 3.0;

    PerfLogSwitch(PerfSystem& system, char separator);
    // The switch of this process, on the real machine.
    static PerfLogSwitch& process();

    // Looks at the environment and the markers again when the last look is three seconds old.
    PerfLogState refresh(double now);

    PerfSystem& system() const { return machine; }

private:
    const std::vector<std::string>& candidates();

    PerfSystem& machine;
    const char separator;
    std::mutex mutex;
    PerfLogState state;
    double nextCheck = 0.0;
    bool documentsAsked = false;  // the shell is asked once per process
    std::string documents;
    std::vector<std::string> folders;
};

}  // namespace fx
