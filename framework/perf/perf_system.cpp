/*
 * Machine implements PerfSystem by forwarding each call to the platform layer. machine() hands out
 * one instance that is never destroyed, so holders with static lifetime can still use it during
 * exit. localDateTime formats the local time with strftime. Its 19-character result fits the
 * 32-byte buffer, and a zero return from strftime would give an empty string.
 */
#include "framework/perf/perf_system.h"

#include "ffgl/ex/no_destructor.h"
#include "platform/platform.h"

namespace fx {

namespace {

class Machine final : public PerfSystem {
public:
    // Nanoseconds from the platform clock times 1e-9: 1,500,000,000 ns gives 1.5 s.
    double monotonicSeconds() override { return static_cast<double>(platform::monotonicNanoseconds()) * 1e-9; }
    std::optional<std::string> environment(const char* name) override { return platform::environmentVariable(name); }
    std::string documentsFolder() override { return platform::documentsFolder(); }
    bool pathExists(const std::string& path) override { return platform::pathExists(path); }
    bool appendToFile(const std::string& path, std::string_view text) override {
        return platform::appendToFile(path, text);
    }
    std::string localDateTime() override {
        const std::tm local = platform::localTimeNow();
        char text[32];
        const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return std::string(text, length);
    }
};

}  // namespace

PerfSystem& PerfSystem::machine() {
    static ffglex::NoDestructor<Machine> machine;  // outlives every static holder
    return machine.get();
}

}  // namespace fx
