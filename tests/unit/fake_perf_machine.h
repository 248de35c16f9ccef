// A machine for the performance log with a hand-set clock, environment and file system.
// Folders are paths ending with "/"; a file can only be appended in an existing folder.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/perf/perf_system.h"

namespace fx::perftest {

class FakePerfMachine final : public PerfSystem {
public:
    double now = 100.0;
    std::map<std::string, std::string> variables;
    std::string documents;
    std::set<std::string> folders;
    std::set<std::string> files;
    std::map<std::string, std::string> written;  // appended text per file
    std::vector<std::string> appendAttempts;
    int documentsAsked = 0;
    int perfVariableReads = 0;

    double monotonicSeconds() override { return now; }
    std::optional<std::string> environment(const char* name) override {
        if (std::string_view(name) == "FX_PERF") ++perfVariableReads;
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::string documentsFolder() override {
        ++documentsAsked;
        return documents;
    }
    bool pathExists(const std::string& path) override { return files.count(path) > 0 || folders.count(path) > 0; }
    bool appendToFile(const std::string& path, std::string_view text) override {
        appendAttempts.push_back(path);
        if (folders.count(path.substr(0, path.rfind('/') + 1)) == 0) return false;
        written[path] += text;
        return true;
    }
    std::string localDateTime() override { return "2026-12-13 15:00:00"; }

    size_t linesIn(const std::string& path) const {
        const auto found = written.find(path);
        if (found == written.end()) return 0;
        size_t lines = 0;
        for (char c : found->second) lines += c == '\n';
        return lines;
    }
};

}  // namespace fx::perftest
