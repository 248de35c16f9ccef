// The times of a stream's packets, counted from the stream's start.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace fx::player {

// Where a stream's time 0 is: its start time, as a player shows it.
inline int64_t originOf(const AVStream& stream) {
    return stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
}

inline int64_t timestampOf(const AVPacket& packet) { return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts; }

// What the times of a stream's packets are counted in, from its start.
struct StreamClock {
    int index = -1;
    int64_t origin = 0;
    AVRational timeBase = {1, 1};

    static StreamClock of(const AVStream& stream) { return {stream.index, originOf(stream), stream.time_base}; }
    double secondsOf(int64_t timestamp) const { return (timestamp - origin) * av_q2d(timeBase); }
};

}  // namespace fx::player
