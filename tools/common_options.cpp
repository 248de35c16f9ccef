/*
 * Reads the options both tools share, one argument at a time. The caller asks takesCommonValue
 * whether the next argument is this one's value. readCommonOption then stores it in CommonOptions,
 * refuses it with a message, or answers NotCommon so the tool's own parser can try it.
 */
#include "tools/common_options.h"

#include "tools/command_line.h"

namespace fx::tools {

const char* const kSizeForms = "WxH, for example 640x360 (or 640x-1 to keep the aspect)";

bool takesCommonValue(const std::string& arg) {
    // Flags such as -y, -an and --verbose are left out, so the caller does not swallow the
    // argument after them.
    static const char* const withValue[] = {"-i", "-o", "--set", "--size", "--codec", "--format", "--preset"};
    for (const char* name : withValue)
        if (arg == name) return true;
    return false;
}

OptionRead readCommonOption(const std::string& arg, const std::string& value, CommonOptions& options,
                            std::string& error, const std::string& sizeForms) {
    // For example "--format avi" gives "--format takes nut or matroska, got 'avi'".
    auto refuse = [&](const std::string& what) {
        error = arg + " takes " + what + ", got '" + value + "'";
        return OptionRead::Refused;
    };
    if (arg == "--pass-times") {
        options.passTimes = true;
    } else if (arg == "--verbose") {
        options.verbose = true;
    } else if (arg == "-y" || arg == "--overwrite") {
        options.overwrite = true;
    } else if (arg == "-an") {
        options.noSound = true;
    } else if (arg == "-i") {
        options.input = value;
    } else if (arg == "-o") {
        options.output = value;
    } else if (arg == "--codec") {
        options.codec = lowerCase(value);
    } else if (arg == "--format") {
        // Lowered before the check, so "NUT" passes and is stored as "nut".
        options.streamFormat = lowerCase(value);
        if (options.streamFormat != "nut" && options.streamFormat != "matroska") return refuse("nut or matroska");
    } else if (arg == "--set") {
        options.settings.push_back(value);
    } else if (arg == "--preset") {
        options.presetPath = value;
    } else if (arg == "--size") {
        if (!parseSize(value, options.width, options.height)) return refuse(sizeForms);
    } else if (!arg.empty() && arg[0] != '-' && options.module.empty()) {
        options.module = arg;
    } else {
        return OptionRead::NotCommon;
    }
    return OptionRead::Read;
}

}  // namespace fx::tools
