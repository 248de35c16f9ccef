#include "framework/perf/perf_log_switch.h"

#include "platform/platform.h"

namespace fx {

namespace {
// Further ahead than this, the next check time is from a clock that went backwards.
constexpr double kClockJumpSeconds = 10.0;
}  // namespace

std::vector<std::string> candidateFolders(const std::string& documentsFolder,
                                          const std::function<std::optional<std::string>(const char*)>& environment,
                                          char separator) {
    const std::string kyv = std::string("KyvFX") + separator;
    const std::string documentsKyv = separator + std::string("Documents") + separator + kyv;
    std::vector<std::string> folders;
    if (!documentsFolder.empty()) folders.push_back(documentsFolder + separator + kyv);
    for (const char* name : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
        const std::string value = environment(name).value_or("");
        if (!value.empty()) folders.push_back(value + documentsKyv);
    }
    return folders;
}

PerfLogSwitch::PerfLogSwitch(PerfSystem& system, char separator) : machine(system), separator(separator) {}

PerfLogSwitch& PerfLogSwitch::process() {
    // Destroyed when the module unloads: the folders it found live on the heap. Releasing an
    // instance never reaches it, so a host's late clean-up cannot find it gone.
    static PerfLogSwitch logSwitch(PerfSystem::machine(), platform::kPathSeparator);
    return logSwitch;
}

const std::vector<std::string>& PerfLogSwitch::candidates() {
    if (!folders.empty()) return folders;
    if (!documentsAsked) {
        documents = machine.documentsFolder();
        documentsAsked = true;
    }
    folders = candidateFolders(documents, [this](const char* name) { return machine.environment(name); }, separator);
    return folders;
}

PerfLogState PerfLogSwitch::refresh(double now) {
    std::lock_guard<std::mutex> lock(mutex);
    if (now < nextCheck && nextCheck <= now + kClockJumpSeconds) return state;
    nextCheck = now + kCheckSeconds;
    state.on = machine.environment("FX_PERF").has_value();
    state.folder.clear();
    const std::vector<std::string>& tried = candidates();
    for (const std::string& folder : tried) {
        if (machine.pathExists(folder + "perf_on")) {
            state.on = true;
            state.folder = folder;
            break;
        }
    }
    if (state.on && state.folder.empty() && !tried.empty()) state.folder = tried.front();
    return state;
}

}  // namespace fx
