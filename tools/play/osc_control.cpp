/*
 * Receives OSC messages over UDP on liblo's server thread and passes them to another thread as
 * pairs of address and first argument as text. Every message goes to one catch-all handler, which
 * converts its first argument and calls received. The bundle callbacks raise and lower a depth
 * counter, so the messages inside a bundle are collected and queued together only when the
 * outermost bundle ends. Queuing appends under the mutex and then calls wake outside it. take
 * swaps the whole queue out under that same mutex.
 */
#include "tools/play/osc_control.h"

#include <lo/lo.h>

#include <iterator>

#include <cstdio>
#include <utility>

namespace fx::tools {

namespace {

// liblo reports a failed bind through this as well as through the null server.
void ignoreError(int, const char*, const char*) {}

// Floats with all their digits, so "0.25" arrives as 0.25 and matches --set's reading.
std::string argumentText(char type, const lo_arg& argument) {
    char text[64];
    switch (type) {
    // %.9g gives enough digits for any float to read back to the same float, and %.17g does the
    // same for a double, so 0.1f arrives as 0.100000001.
    case LO_FLOAT: std::snprintf(text, sizeof text, "%.9g", double(argument.f)); return text;
    case LO_DOUBLE: std::snprintf(text, sizeof text, "%.17g", argument.d); return text;
    case LO_INT32: return std::to_string(argument.i);
    case LO_INT64: return std::to_string(static_cast<long long>(argument.h));
    case LO_STRING:
    // The string's characters begin at the argument itself, so its address is the C string.
    case LO_SYMBOL: return &argument.s;
    case LO_TRUE: return "1";
    case LO_FALSE: return "0";
    // Any other argument type gives empty text, the same as a message with no argument.
    default: return "";
    }
}

int messageReceived(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* control) {
    // Only the first argument is kept. types[0] is its type tag, and with argc 0 the value is
    // empty.
    static_cast<OscControl*>(control)->received({path, argc > 0 ? argumentText(types[0], *argv[0]) : std::string()});
    return 0;  // handled
}

int startBundle(lo_timetag, void* control) {
    static_cast<OscControl*>(control)->bundleStarted();
    return 0;
}

int endBundle(void* control) {
    static_cast<OscControl*>(control)->bundleEnded();
    return 0;
}

}  // namespace

std::unique_ptr<OscControl> OscControl::listen(int port, std::function<void()> wake, std::string& error) {
    // The control is made before the server so that its address can be the handlers' user data. On
    // the failure return, the unique_ptr frees it again.
    std::unique_ptr<OscControl> control(new OscControl(std::move(wake)));
    const lo_server_thread thread =
        lo_server_thread_new_with_proto(std::to_string(port).c_str(), LO_UDP, ignoreError);
    if (!thread) {
        error = "--osc " + std::to_string(port) + ": cannot listen on that UDP port (in use, or reserved)";
        return nullptr;
    }
    control->thread_ = thread;
    // A null path and a null type spec match every message. Both handlers are added before the
    // thread starts, so no message arrives without one.
    lo_server_thread_add_method(thread, nullptr, nullptr, messageReceived, control.get());
    lo_server_add_bundle_handlers(lo_server_thread_get_server(thread), startBundle, endBundle, control.get());
    lo_server_thread_start(thread);
    return control;
}

OscControl::~OscControl() {
    // thread_ is still null when listen could not bind and drops the control.
    if (thread_) lo_server_thread_free(static_cast<lo_server_thread>(thread_));
}

void OscControl::received(OscMessage message) {
    // Inside a bundle (depth above 0) a message waits in bundle_. Outside one, it is queued alone
    // at once.
    if (bundleDepth_ > 0) bundle_.push_back(std::move(message));
    else queue({std::move(message)});
}

void OscControl::bundleEnded() {
    // Nested bundles queue only at the end of the outermost: depth 2 to 1 keeps collecting, and 1
    // to 0 queues everything. An end without a start finds depth 0 and is ignored. exchange leaves
    // bundle_ empty for the next bundle.
    if (bundleDepth_ > 0 && --bundleDepth_ == 0) queue(std::exchange(bundle_, {}));
}

void OscControl::queue(std::vector<OscMessage> messages) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.insert(queue_.end(), std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
    }
    // wake is called after the lock is released, and it is called even for an empty bundle.
    wake_();
}

std::vector<OscMessage> OscControl::take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Returns everything queued, oldest first, and leaves the queue empty.
    return std::exchange(queue_, {});
}

}  // namespace fx::tools
