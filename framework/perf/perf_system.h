// What the performance log asks of the machine: a steady clock, the environment, the documents
// folder, files and the local time. The log uses the real machine; tests give their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fx {

class PerfSystem {
public:
    virtual ~PerfSystem() = default;

    virtual double monotonicSeconds() = 0;
    virtual std::optional<std::string> environment(const char* name) = 0;
    // The user's documents folder without a trailing separator; empty when there is none.
    virtual std::string documentsFolder() = 0;
    virtual bool pathExists(const std::string& path) = 0;
    // Appends and closes; false when the file cannot be opened.
    virtual bool appendToFile(const std::string& path, std::string_view text) = 0;
    // "YYYY-MM-DD hh:mm:ss" in local time.
    virtual std::string localDateTime() = 0;

    // The machine this process runs on.
    static PerfSystem& machine();
};

}  // namespace fx
