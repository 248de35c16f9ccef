// Outside control over OSC (UDP): messages are taken on liblo's thread and queued for the live
// loop, which acts on them between frames. The messages of one bundle are queued together, so
// they act on the same frame.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fx::tools {

struct OscMessage {
    std::string address;  // "/param/levels"
    std::string value;    // the first argument as text ("6", "Leaf Paper"); empty without one
};

class OscControl {
public:
    // Listens on `port`; `wake` is called on liblo's thread after each message is queued.
    // Null with a message when the port cannot be opened.
    static std::unique_ptr<OscControl> listen(int port, std::function<void()> wake, std::string& error);
    ~OscControl();
    OscControl(const OscControl&) = delete;
    OscControl& operator=(const OscControl&) = delete;

    // The messages that arrived since the last call, oldest first.
    std::vector<OscMessage> take();
    // liblo's thread: a message, the start and the end of a bundle.
    void received(OscMessage message);
    void bundleStarted() { ++bundleDepth_; }
    void bundleEnded();

private:
    explicit OscControl(std::function<void()> wake) : wake_(std::move(wake)) {}

    void* thread_ = nullptr;  // lo_server_thread
    std::function<void()> wake_;
    std::mutex mutex_;
    std::vector<OscMessage> queue_;
    // Only liblo's thread touches these.
    int bundleDepth_ = 0;
    std::vector<OscMessage> bundle_;

    void queue(std::vector<OscMessage> messages);
};

}  // namespace fx::tools
