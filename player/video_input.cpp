/*
 * Opens FFmpeg inputs and measures where their picture and sound end. openInput maps "-" to
 * FFmpeg's pipe URL, forces the Video4Linux demuxer for character devices, and picks the best
 * video stream plus an audio stream related to it. StreamEnds collects end times packet by packet.
 * measureEnds runs a separate demux-only pass over a file, feeding every packet to add, so ends
 * are learnt without decoding.
 */
#include "player/video_input.h"

#include "player/ffmpeg_log.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

#include <filesystem>

namespace fx::player {
namespace {

// "-" is standard input.
const char* ffmpegUrl(const std::string& path) { return path == "-" ? "pipe:0" : path.c_str(); }

// A camera speaks Video4Linux; a pipe carries a stream FFmpeg recognises by its content.
const AVInputFormat* inputFormatFor(const std::string& path) {
    std::error_code ec;
    // Only character devices get a forced format. Anything else, including a path that does not
    // exist (ec absorbs the error), is left to FFmpeg's probing.
    if (!std::filesystem::is_character_file(std::filesystem::u8path(path), ec)) return nullptr;
    avdevice_register_all();
    return av_find_input_format("v4l2");
}

// A packet without a time follows the one before it; one without a length lasts `length`.
double endOf(const AVPacket& packet, const StreamClock& clock, double previousEnd, double length) {
    const int64_t timestamp = timestampOf(packet);
    // Example: a video packet with no timestamp and no duration, after pictures ending at 2.0 s at
    // 30 fps, ends at 2.0 + 1/30 ≈ 2.033 s.
    const double start = timestamp == AV_NOPTS_VALUE ? previousEnd : clock.secondsOf(timestamp);
    return start + (packet.duration > 0 ? packet.duration * av_q2d(clock.timeBase) : length);
}

}  // namespace

bool isStream(const std::string& path) { return path == "-" || isDeviceInput(path); }

bool openInput(const std::string& path, FormatInput& input, Streams& streams, std::string& error) {
    int result = avformat_open_input(&input.context, ffmpegUrl(path), inputFormatFor(path), nullptr);
    if (result >= 0) result = avformat_find_stream_info(input.context, nullptr);
    if (result >= 0) result = av_find_best_stream(input.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (result < 0) {
        error = "cannot read '" + path + "': " +
                (result == AVERROR_STREAM_NOT_FOUND ? std::string("no video in it") : describeError(result)) +
                libraryReason();
        return false;
    }
    streams.video = result;
    // Passing the video index as the related stream favours audio tied to that video; a negative
    // result (no audio) becomes -1.
    const int audio = av_find_best_stream(input.context, AVMEDIA_TYPE_AUDIO, -1, streams.video, nullptr, 0);
    streams.audio = audio >= 0 ? audio : -1;
    return true;
}

void StreamEnds::add(const AVPacket& packet) {
    if (packet.stream_index == video_.index) {
        // std::max keeps the latest end seen, since packets need not come in presentation order;
        // every video packet also counts toward hasPictures.
        picture_ = std::max(picture_, endOf(packet, video_, picture_, frame_));
        ++pictures_;
    } else if (sound_ && packet.stream_index == sound_->index) {
        // Sound packets without a duration are given length 0, so they end where they start.
        soundEnd_ = std::max(soundEnd_, endOf(packet, *sound_, soundEnd_, 0.0));
    }
}

std::optional<StreamClock> soundClock(const AVFormatContext& input, const Streams& streams, bool withSound) {
    if (!withSound || streams.audio < 0) return std::nullopt;
    return StreamClock::of(*input.streams[streams.audio]);
}

std::optional<StreamEnds> measureEnds(const std::string& path, bool withSound, FrameRate rate) {
    FormatInput input;
    Streams streams;
    std::string ignored;
    // The reason for a failed open is dropped; such a file just yields no measurement.
    if (!openInput(path, input, streams, ignored)) return std::nullopt;
    StreamEnds ends(StreamClock::of(*input.context->streams[streams.video]),
                    soundClock(*input.context, streams, withSound), rate);
    Packet packet;
    while (av_read_frame(input.context, packet.packet) >= 0) {
        ends.add(*packet.packet);
        // Unreferencing after each read lets the one Packet be reused for the next.
        av_packet_unref(packet.packet);
    }
    return ends;
}

}  // namespace fx::player
