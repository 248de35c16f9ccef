// The first audio stream's packets within the section, as the video source's demuxer meets
// them, queued until the sink takes them; their times start at the section's start.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace fx::player {

class SoundTrack {
public:
    SoundTrack(const AVStream& stream, int64_t start, std::optional<int64_t> end)
        : stream_(stream), start_(start), end_(end) {}
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    const AVCodecParameters& parameters() const { return *stream_.codecpar; }
    AVRational timeBase() const { return stream_.time_base; }
    bool ended() const { return ended_; }
    void end() { ended_ = true; }

    void offer(const AVPacket& packet);

    // Seconds after the section's start of the last packet queued.
    double reached() const { return reached_; }
    // Seconds after the section's start of a packet.
    double secondsOf(const AVPacket& packet) const;

    // The oldest queued packet if it starts before `seconds` after the section's start, owned
    // by the caller; else null.
    AVPacket* take(double seconds);

    // Set by the source: reads on until the sound is queued up to `seconds` after the start,
    // or the section or input ends.
    std::function<void(double seconds)> readUntil;

private:
    const AVStream& stream_;
    int64_t start_;
    std::optional<int64_t> end_;
    std::deque<AVPacket*> queue_;
    bool ended_ = false;
    double reached_ = 0.0;
};

}  // namespace fx::player
