// ffgl-stress: the careless-host fuzzer and the soak on the command line, for long runs by hand
// and for the run under Wine.
//   ffgl-stress fuzz MODULE [--seed N] [--calls N] [--costly-frames N] [--trace]
//   ffgl-stress soak MODULE [--seed N] [--warm-up-frames N] [--frames N] [--resident-growth-mib N]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/stress/careless_host.h"
#include "tools/stress/soak.h"

using namespace fx::stress;

namespace {

const char* kUsage =
    "usage: ffgl-stress fuzz MODULE [--seed N] [--calls N] [--costly-frames N] [--trace]\n"
    "       ffgl-stress soak MODULE [--seed N] [--warm-up-frames N] [--frames N] [--resident-growth-mib N]\n";

// Exit status 2 for a bad command line, apart from 1 for faults or a module that fails to load.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Succeeds only when the whole text is read as a decimal number: an empty string or "12x" fails.
bool parseCount(const char* text, uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

// For example 8388608 bytes prints as "8.0 MiB".
std::string mebibytes(size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// Exit status 0 with no faults and 1 with any, printing the count and the kept faults.
int finish(const FaultLog& faults) {
    if (faults.empty()) {
        std::printf("no faults\n");
        return 0;
    }
    std::printf("%zu faults:\n%s", faults.count(), faults.summary().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The mode and the module path are positional, so options start at argv[3].
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    if (mode != "fuzz" && mode != "soak") return usage();
    FuzzOptions fuzz;
    SoakOptions soakOptions;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        uint64_t value = 0;
        // --trace is the only option with no value, and only in fuzz mode; in soak mode it falls
        // through and ends in usage.
        if (option == "--trace" && mode == "fuzz") {
            fuzz.trace = stderr;
            continue;
        }
        // Every other option needs a number right after it; the index then skips past that number.
        if (i + 1 >= argc || !parseCount(argv[i + 1], value)) return usage();
        ++i;
        // One seed serves both modes, whichever one runs.
        if (option == "--seed")
            fuzz.seed = soakOptions.seed = value;
        else if (option == "--calls" && mode == "fuzz")
            fuzz.calls = value;
        else if (option == "--costly-frames" && mode == "fuzz")
            fuzz.costlyFrames = value;
        else if (option == "--warm-up-frames" && mode == "soak")
            soakOptions.warmUpFrames = value;
        else if (option == "--frames" && mode == "soak")
            soakOptions.frames = value;
        else if (option == "--resident-growth-mib" && mode == "soak")
            soakOptions.residentGrowthLimit = static_cast<size_t>(value) << 20;
        else
            return usage();
    }

    std::string error;
    // A module that fails to load ends the run with status 1 and the loader's error message.
    const std::unique_ptr<fx::player::ModuleHost> host = fx::player::ModuleHost::load(argv[2], error);
    if (!host) {
        std::fprintf(stderr, "ffgl-stress: %s\n", error.c_str());
        return 1;
    }
    if (mode == "fuzz") {
        const FuzzReport report = fuzzCarelessly(*host, fuzz);
        std::printf("fuzz seed %llu: %llu calls, %llu instances made, %llu frames rendered (%llu on tall or huge viewports)\n",
                    static_cast<unsigned long long>(fuzz.seed), static_cast<unsigned long long>(report.calls),
                    static_cast<unsigned long long>(report.instancesMade),
                    static_cast<unsigned long long>(report.framesRendered),
                    static_cast<unsigned long long>(report.costlyFrames));
        std::printf("GL objects before %s\n           after  %s\n", report.before.describe().c_str(),
                    report.after.describe().c_str());
        return finish(report.faults);
    }
    // The soak mode goes on to print the counters, the two measurements in MiB, and then the
    // faults.
    const SoakReport report = soak(*host, soakOptions);
    std::printf("soak seed %llu: %llu frames after %llu of warm-up, %llu instances made, %llu resizes, "
                "%llu parameter changes\n",
                static_cast<unsigned long long>(soakOptions.seed), static_cast<unsigned long long>(report.frames),
                static_cast<unsigned long long>(report.warmUpFrames),
                static_cast<unsigned long long>(report.instancesMade), static_cast<unsigned long long>(report.resizes),
                static_cast<unsigned long long>(report.parameterChanges));
    std::printf("start: GL objects %s, resident %s\nend:   GL objects %s, resident %s\n",
                report.start.objects.describe().c_str(), mebibytes(report.start.residentBytes).c_str(),
                report.end.objects.describe().c_str(), mebibytes(report.end.residentBytes).c_str());
    return finish(report.faults);
}
