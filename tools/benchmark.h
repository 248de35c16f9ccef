// `ffgl-render --benchmark`: the plug-in's frame against reference passes of the same size,
// the cost of each optional feature, of larger outputs and of the first frames, all measured in
// one process. Every timed frame is finished before the clock stops (the software renderer drops
// passes that are never flushed); figures are medians.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ffgl/abi.h"
#include "player/host_driver.h"
#include "player/image_io.h"
#include "player/parameter_settings.h"

namespace fx::tools {

struct BenchmarkOptions {
    int width = 1920;
    int height = 1080;
    int frames = 30;  // timed frames per figure
    double fps = 30.0;
    bool perfLog = false;   // again with the performance log on, and off once more
    bool features = false;  // a frame per optional feature, each against the default frame
    bool scales = false;    // 1080p, 4K and 8K outputs of the demo picture
};

// Prints the figures on standard output. Frame n shows sources[n % size].
bool runBenchmark(const player::FFGLHost& host, const player::PluginDescription& plugin,
                  const std::vector<player::ParameterSetting>& settings, const std::vector<player::Image>& sources,
                  const BenchmarkOptions& options, std::string& error);

// Appends the milliseconds of each of `frames` finished frames; false when a frame fails.
bool timeFrames(const std::function<bool()>& drawFrame, int frames, std::vector<double>& times);
double median(std::vector<double> times);
// Median milliseconds of `frames` finished frames; -1 when a frame fails.
double medianFrameMilliseconds(const std::function<bool()>& drawFrame, int frames);

// A baseline: one full-screen pass from the input into the bound framebuffer.
class ReferencePass {
public:
    // One filtered read per pixel.
    static std::unique_ptr<ReferencePass> copy();
    // What a typical one-pass posterize filter costs: ten reads per pixel (the pixel and a 3x3
    // neighbourhood for its edges), quantised levels, dark edges.
    static std::unique_ptr<ReferencePass> poster();
    ~ReferencePass();
    ReferencePass(const ReferencePass&) = delete;
    ReferencePass& operator=(const ReferencePass&) = delete;

    void draw(uint32_t texture) const;

private:
    static std::unique_ptr<ReferencePass> create(const char* fragmentText);
    ReferencePass(uint32_t program, uint32_t vertexArray) : program_(program), vertexArray_(vertexArray) {}
    uint32_t program_;
    uint32_t vertexArray_;
};

}  // namespace fx::tools
