// Reads the input a picture or two ahead of the frame being shown, on a thread of its own, so
// decoding a clip, drawing the demo or waiting on a camera overlaps the effect's frame instead of
// adding to it. Pictures come out premultiplied, ready to upload.
#pragma once

#include "player/image_io.h"
#include "tools/play/live_input.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace fx::tools {

class InputReader {
public:
    // `ahead` false reads on the caller's thread, when something else reads the same input
    // meanwhile (the sound of a recording).
    InputReader(LiveInput& input, bool ahead);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // The next picture and its host time, waiting for it if needed; false at the end of the
    // input with the reason. `notice` says what was wrong with a looped pass that ended early.
    bool next(player::Image& premultiplied, double& hostSeconds, std::string& notice, std::string& error);

private:
    struct Picture {
        player::Image premultiplied;
        double hostSeconds = 0.0;
        std::string notice;
    };
    bool read(Picture& picture, std::string& error);
    void readAhead();

    static constexpr size_t kAhead = 2;
    LiveInput& input_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Picture> ready_;
    bool ended_ = false, stopping_ = false;
    std::string endError_;
    std::thread thread_;  // last: started once everything above is set
};

}  // namespace fx::tools
