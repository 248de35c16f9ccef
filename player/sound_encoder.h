// Decodes sound a container cannot take and encodes it into one it can (AAC, Opus for WebM),
// through a FIFO that cuts the samples into the encoder's frame size.
#pragma once

#include "player/ffmpeg_objects.h"
#include "player/output_format.h"
#include "player/sound_track.h"

#include <functional>
#include <string>

namespace fx::player {

// Writes an encoded packet, its times in the given time base.
using PacketWriter = std::function<bool(AVPacket*, AVRational, std::string&)>;

class SoundEncoder {
public:
    bool open(const SoundTrack& sound, Container container, AVFormatContext& output, AVStream& stream,
              std::string& error);

    // Decodes `packet` (null at the end) and hands each encoded packet to `write`.
    bool add(const AVPacket* packet, const PacketWriter& write, std::string& error);

private:
    bool failed(int result, std::string& error) const;
    bool convert(const AVFrame* frame, std::string& error);
    bool encodeFull(bool last, const PacketWriter& write, std::string& error);
    bool encode(const AVFrame* frame, const PacketWriter& write, std::string& error);

    CodecContext decoder_, encoder_;
    FramePicture decoded_;
    Resampler resampler_;
    SampleFifo fifo_;
    int64_t samplesWritten_ = 0;
};

}  // namespace fx::player
