/*
 * Hands out premultiplied pictures from a LiveInput, either read on the caller's thread or taken
 * from a queue that a background thread keeps filled. readAhead fills ready_ and next empties it
 * from the front. Both wait on changed_ and notify it after changing the queue or a flag, and the
 * destructor sets stopping_ and joins before any member goes away.
 */
#include "tools/play/input_reader.h"

#include "tools/render_session.h"

namespace fx::tools {

using namespace player;

InputReader::InputReader(LiveInput& input, bool ahead) : input_(input) {
    if (ahead) thread_ = std::thread([this] { readAhead(); });
}

InputReader::~InputReader() {
    // Without a reader thread there is nothing to stop or join.
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool InputReader::read(Picture& picture, std::string& error) {
    Image straight;
    if (!input_.read(straight, picture.hostSeconds, error)) return false;
    picture.premultiplied = RenderSession::premultiplied(std::move(straight));
    picture.notice = input_.takeNotice();
    return true;
}

void InputReader::readAhead() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Blocks while kAhead (2) pictures wait unread; next's notify after taking one wakes
            // it.
            changed_.wait(lock, [this] { return stopping_ || ready_.size() < kAhead; });
            if (stopping_) return;
        }
        Picture picture;
        std::string error;
        const bool read = this->read(picture, error);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // A failed read records its reason and ends the thread for good.
            if (read) ready_.push_back(std::move(picture));
            else ended_ = true, endError_ = error;
        }
        changed_.notify_all();
        if (!read) return;
    }
}

bool InputReader::next(Image& premultiplied, double& hostSeconds, std::string& notice, std::string& error) {
    Picture picture;
    if (!thread_.joinable()) {
        if (!read(picture, error)) return false;
    } else {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
        // The end shows only once the queue is empty, so pictures read before the failure are
        // still delivered in order.
        if (ready_.empty()) {
            error = endError_;
            return false;
        }
        picture = std::move(ready_.front());
        ready_.pop_front();
        // Unlocking before notifying lets the woken reader take the mutex at once.
        lock.unlock();
        changed_.notify_all();
    }
    premultiplied = std::move(picture.premultiplied);
    hostSeconds = picture.hostSeconds;
    notice = std::move(picture.notice);
    return true;
}

}  // namespace fx::tools
