// ffgl-play's command line: what the user asked for, checked for everything that can be known
// from the arguments alone.
#pragma once

#include "player/frame_source.h"
#include "player/output_format.h"
#include "tools/common_options.h"

#include <optional>
#include <string>
#include <vector>

namespace fx::tools {

extern const char* const kPlayUsage;

struct PlayOptions : CommonOptions {
    bool help = false;
    bool once = false;          // a clip, sequence or stream: quit at its end instead of looping
    bool paused = false;        // wait before the first frame until play (space, '.', OSC /play)
    bool everyFrame = false;    // never drop a frame to keep up with the input's clock
    bool fullScreen = false;
    bool hidePanel = false;
    bool sizeFollowsWindow = false;
    std::string recordPath;
    std::optional<player::OutputFormat> recordFormat, streamOutputFormat;
    std::optional<int> frames, crf, startNumber, monitor, oscPort;
    std::optional<double> fps;
    struct Screenshot {
        int frame;
        std::string path;
    };
    std::vector<Screenshot> screenshots;  // --screenshot-after, repeatable

    player::FrameRate stillRate() const { return player::FrameRate::fromPerSecond(fps.value_or(30.0)); }
    // Recording or streaming from the start.
    bool writesFrames() const { return !recordPath.empty() || !output.empty(); }
};

// False with a one-line message naming the argument and what to do.
bool parsePlayArguments(const std::vector<std::string>& args, PlayOptions& options, std::string& error);

}  // namespace fx::tools
