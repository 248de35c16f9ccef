/*
 * Keeps owned clones of the audio packets offered between the section's start and end, shifted so
 * that the section starts at zero. It hands them out oldest first, up to a requested time.
 */
#include "player/sound_track.h"

#include "player/stream_clock.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace fx::player {

SoundTrack::~SoundTrack() {
    // Packets never taken are still owned here.
    for (AVPacket* packet : queue_) av_packet_free(&packet);
}

void SoundTrack::offer(const AVPacket& packet) {
    const int64_t timestamp = timestampOf(packet);
    if (ended_ || timestamp == AV_NOPTS_VALUE || timestamp < start_) return;
    if (end_ && timestamp >= *end_) {
        ended_ = true;
        return;
    }
    AVPacket* copy = av_packet_clone(&packet);
    if (!copy) return;
    if (copy->pts != AV_NOPTS_VALUE) copy->pts -= start_;
    if (copy->dts != AV_NOPTS_VALUE) copy->dts -= start_;
    // E.g. time base 1/1000, start 5000, packet at 7500: reached_ becomes 2.5 s.
    reached_ = (timestamp - start_) * av_q2d(stream_.time_base);
    queue_.push_back(copy);
}

double SoundTrack::secondsOf(const AVPacket& packet) const {
    return timestampOf(packet) * av_q2d(stream_.time_base);
}

AVPacket* SoundTrack::take(double seconds) {
    if (queue_.empty() || secondsOf(*queue_.front()) >= seconds) return nullptr;
    AVPacket* packet = queue_.front();
    queue_.pop_front();
    return packet;
}

}  // namespace fx::player
