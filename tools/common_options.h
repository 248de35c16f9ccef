// The options ffgl-render and ffgl-play both take, read in one place: the module, -i, -o, -y,
// -an, --codec, --format, --set, --preset, --size, --verbose and --pass-times.
#pragma once

#include <string>
#include <vector>

namespace fx::tools {

struct CommonOptions {
    bool passTimes = false;
    bool verbose = false;    // the plug-in's log and FFmpeg's own log lines on stderr
    bool overwrite = false;  // -y; without it (ffgl-render's -n) existing files are kept
    bool noSound = false;    // -an
    std::string module, input, output, codec, streamFormat, presetPath;
    std::vector<std::string> settings;
    int width = 0, height = 0;  // 0: the input's; -1 on one side: from the other, keeping the aspect
};

// Whether `arg` is one of the common options that take a value.
bool takesCommonValue(const std::string& arg);

enum class OptionRead { NotCommon, Read, Refused };

// What --size takes, as its refusal says.
extern const char* const kSizeForms;

// Reads `arg` (and `value`, for those that take one) when it is a common option; Refused with
// `error` naming the argument and what it takes.
OptionRead readCommonOption(const std::string& arg, const std::string& value, CommonOptions& options,
                            std::string& error, const std::string& sizeForms = kSizeForms);

}  // namespace fx::tools
