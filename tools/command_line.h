// ffgl-render's command line: what the user asked for, checked for everything that can be
// known from the arguments alone.
#pragma once

#include "player/frame_source.h"
#include "player/gl_device_order.h"
#include "player/output_format.h"
#include "tools/common_options.h"

#include <optional>
#include <string>
#include <vector>

namespace fx::tools {

extern const char* const kUsage;

struct Options : CommonOptions {
    bool info = false;
    bool benchmark = false;
    bool perfLog = false;
    bool features = false;
    bool scales = false;
    bool help = false;
    bool version = false;
    bool quiet = false;
    std::string demoDirectory, sheetPath, savePresetPath;
    std::optional<player::OutputFormat> outputFormat;
    std::optional<int> frames, crf, startNumber;
    std::optional<double> fps;
    player::Section section;
    int sheetColumns = 0, sheetRows = 0;
    player::GLRenderer renderer = player::GLRenderer::Auto;

    player::FrameRate stillRate() const { return player::FrameRate::fromPerSecond(fps.value_or(30.0)); }
};

// False with a one-line message naming the argument and what to do.
bool parseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

// A finite number, the whole text.
bool parseNumber(const std::string& text, double& value);
// A whole number from `lowest` to `highest`.
bool parseWhole(const std::string& text, int lowest, int highest, int& value);

// Option values are names users type in any case ("ProRes", "Auto", "NUT").
std::string lowerCase(std::string text);

// Why --fps is refused for a video input: a video keeps its own frame rate; a folder or a
// missing file is named as what it is. `appliesTo` lists the inputs it is for.
std::string videoRateRefusal(const std::string& input, const std::string& appliesTo);

// Seconds, "MM:SS[.ms]" or "HH:MM:SS[.ms]".
std::optional<double> parseTime(const std::string& text);

// "WxH" (or "WXH") with whole numbers from 1 on each side, or -1 on one side; whether the
// driver can draw that large is for the driver to say.
bool parseSize(const std::string& text, int& width, int& height);

}  // namespace fx::tools
