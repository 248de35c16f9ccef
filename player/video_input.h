// Opening a file or stream FFmpeg reads, and learning where its picture and sound end.
#pragma once

#include "player/ffmpeg_objects.h"
#include "player/frame_source.h"
#include "player/stream_clock.h"

#include <algorithm>
#include <optional>
#include <string>

namespace fx::player {

// The best video stream and the first audio stream of an input.
struct Streams {
    int video = -1;
    int audio = -1;
};

// Standard input or a device: read once as it comes, never measured or sought.
bool isStream(const std::string& path);

bool openInput(const std::string& path, FormatInput& input, Streams& streams, std::string& error);

// Where an input's picture and sound end, in seconds from each stream's start, learnt from
// their packets as the demuxer meets them.
class StreamEnds {
public:
    StreamEnds(StreamClock video, std::optional<StreamClock> sound, FrameRate rate)
        : video_(video), sound_(sound), frame_(1.0 / rate.perSecond()) {}

    void add(const AVPacket& packet);

    bool hasPictures() const { return pictures_ > 0; }
    double end() const { return std::max(picture_, soundEnd_); }

private:
    StreamClock video_;
    std::optional<StreamClock> sound_;
    double frame_;
    double picture_ = 0.0, soundEnd_ = 0.0;
    int pictures_ = 0;
};

// The clock of the sound stream, when it is wanted and there is one.
std::optional<StreamClock> soundClock(const AVFormatContext& input, const Streams& streams, bool withSound);

// The ends from every packet of a second, demux-only pass over a file: cheap, and exact where
// the container's durations are missing or estimates.
std::optional<StreamEnds> measureEnds(const std::string& path, bool withSound, FrameRate rate);

}  // namespace fx::player
