/*
 * Opens an input with FFmpeg, decodes its video stream and turns the pictures into RGBA frames
 * placed on an even grid at the input's frame rate, holding each picture until a later one falls
 * due. Demuxing passes every packet to the stream-end tracker and, when sound is wanted, audio
 * packets to a SoundTrack, whose readUntil reads on for sound alone. For files the frame count is
 * measured up front; for streams it is known only once the video runs out. open must succeed
 * before read, which gives frames in order.
 */
#include "player/video_decoder.h"

#include "player/ffmpeg_log.h"

#include <limits>

namespace fx::player {
namespace {

// The matrix a player assumes for untagged video: BT.709 from HD up, BT.601 below.
int colourspaceOf(const AVFrame& frame) {
    if (frame.colorspace != AVCOL_SPC_UNSPECIFIED) return frame.colorspace;
    return frame.height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

// FFmpeg's own VP9 decoder drops the alpha a WebM keeps beside the picture; libvpx reads it.
const AVCodec* decoderFor(const AVStream& stream) {
    const AVDictionaryEntry* alphaMode = av_dict_get(stream.metadata, "alpha_mode", nullptr, 0);
    // The libvpx decoder is chosen only when the stream's alpha_mode tag is exactly "1" and that
    // decoder exists; otherwise the codec's default decoder is used.
    if (stream.codecpar->codec_id == AV_CODEC_ID_VP9 && alphaMode && std::string(alphaMode->value) == "1")
        if (const AVCodec* libvpx = avcodec_find_decoder_by_name("libvpx-vp9")) return libvpx;
    return avcodec_find_decoder(stream.codecpar->codec_id);
}

}  // namespace

bool VideoDecoder::open(const std::string& path, const Section& section, bool withSound, std::string& error) {
    path_ = path;
    if (!openInput(path, input_, streams_, error)) return false;
    const AVStream& stream = *input_.context->streams[streams_.video];
    const AVCodec* decoder = decoderFor(stream);
    decoder_.context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    int result = decoder_.context ? avcodec_parameters_to_context(decoder_.context, stream.codecpar)
                                  : AVERROR_DECODER_NOT_FOUND;
    if (result >= 0) {
        decoder_.context->thread_count = 0;  // as many as FFmpeg sees fit
        result = avcodec_open2(decoder_.context, decoder, nullptr);
    }
    if (result < 0) {
        error = "cannot decode '" + path + "': " + describeError(result) + libraryReason();
        return false;
    }
    clock_ = StreamClock::of(stream);
    const AVRational guessed = av_guess_frame_rate(input_.context, input_.context->streams[streams_.video], nullptr);
    if (guessed.num > 0 && guessed.den > 0) rate_ = {guessed.num, guessed.den};
    grid_.emplace(rate_, section);
    ends_.emplace(clock_, soundClock(*input_.context, streams_, withSound), rate_);
    // Streams are not measured, so frames_ and length_ stay empty for them.
    if (!isStream(path) && !measure(path, section, withSound, error)) return false;
    if (section.start > 0.0) {
        // Seekable files start decoding at the key frame before the section; streams read on to it.
        const int64_t target = clock_.origin + static_cast<int64_t>(section.start / av_q2d(clock_.timeBase));
        if (!isStream(path)) av_seek_frame(input_.context, streams_.video, target, AVSEEK_FLAG_BACKWARD);
    }
    if (withSound && streams_.audio >= 0) openSound(section);
    return true;
}

std::vector<std::string> VideoDecoder::files() const {
    return isStream(path_) ? std::vector<std::string>{} : std::vector<std::string>{path_};
}

bool VideoDecoder::read(Image& straight, double& seconds, std::string& error) {
    // Files know their frame count, so reading past it is an error, unlike a stream's end.
    if (frames_ && next_ >= *frames_) {
        error = "no frame after the last one";
        return false;
    }
    if (!pictureUntil(next_, error)) return false;
    // Here false comes back with error untouched.
    if (!frames_ && next_ >= streamFrames()) return false;  // a stream ended
    if (fresh_ && !convert(error)) return false;
    fresh_ = false;
    straight = picture_;
    // Times come from the grid, not from the picture, so repeated pictures get evenly spaced
    // times.
    seconds = grid_->secondsOf(next_++);
    return true;
}

// Frames of the file's time line, from its packets.
bool VideoDecoder::measure(const std::string& path, const Section& section, bool withSound, std::string& error) {
    const std::optional<StreamEnds> ends = measureEnds(path, withSound, rate_);
    if (!ends || !ends->hasPictures()) {
        error = "cannot read '" + path + "': it holds no video frames";
        return false;
    }
    length_ = ends->end();
    frames_ = grid_->framesUntil(*length_);
    // A section that starts past the input's end leaves no frames, and open fails.
    if (*frames_ > 0) return true;
    error = "cannot read '" + path + "': the section starts at " + secondsText(section.start) +
            ", after its end (it lasts " + secondsText(*length_) + ")";
    return false;
}

// A stream's frames, known once it has ended: up to the end of its picture or sound.
int VideoDecoder::streamFrames() const {
    // Until the video has ended, the bound passed is infinity; after that, it is the end of
    // picture or sound that the tracker saw.
    return grid_->framesUntil(videoEnded_ ? ends_->end() : std::numeric_limits<double>::infinity());
}

// Makes `current_` the newest picture that starts by frame `slot`; the first picture of all
// stands in for frames before it.
bool VideoDecoder::pictureUntil(int slot, std::string& error) {
    // Each pass takes one decoded picture. A picture that the grid puts after slot stays pending
    // for a later call, unless nothing has been shown yet. E.g. pictures at slots 0, 2 and 5 with
    // slot 3: picture 2 becomes current and picture 5 waits.
    while (!videoEnded_) {
        if (!pending_) {
            if (!decodeNext(error)) {
                if (!error.empty()) return false;
                // Once decoding ends, the last picture is held for every later frame.
                videoEnded_ = true;
                break;
            }
            pending_ = true;
        }
        if (grid_->slotOf(secondsOf(*decoded_.frame)) > slot && (fresh_ || shown_ > 0)) break;
        // av_frame_move_ref needs an empty destination, so the old picture is released first.
        av_frame_unref(current_.frame);
        av_frame_move_ref(current_.frame, decoded_.frame);
        pending_ = false;
        fresh_ = true;
    }
    // This fails only when the video ended before any picture came out.
    if (fresh_ || shown_ > 0) return true;
    error = "cannot decode '" + path_ + "': no picture came out of it" + libraryReason();
    return false;
}

void VideoDecoder::openSound(const Section& section) {
    const AVStream& audio = *input_.context->streams[streams_.audio];
    const double toTicks = 1.0 / av_q2d(audio.time_base);
    // Section times become audio ticks: e.g. time base 1/48000, start 2 s, origin 0 gives 96000.
    const int64_t start = originOf(audio) + static_cast<int64_t>(section.start * toTicks);
    std::optional<int64_t> end;
    if (section.duration) end = start + static_cast<int64_t>(*section.duration * toTicks);
    sound_ = std::make_unique<SoundTrack>(audio, start, end);
    // Reads packets for their sound alone: video packets met here are released undecoded, and a
    // failed read ends the track.
    sound_->readUntil = [this](double seconds) {
        while (!sound_->ended() && sound_->reached() < seconds) {
            if (readPacket() < 0) sound_->end();
            av_packet_unref(packet_.packet);
        }
    };
}

double VideoDecoder::secondsOf(const AVFrame& frame) {
    const int64_t timestamp = frame.best_effort_timestamp;
    // A picture without a timestamp is put at the frame about to be read.
    if (timestamp == AV_NOPTS_VALUE) return grid_->secondsOf(next_);
    return clock_.secondsOf(timestamp);
}

// The next packet of the input; sound packets on the way go to the sound track.
int VideoDecoder::readPacket() {
    const int result = av_read_frame(input_.context, packet_.packet);
    if (result < 0) return result;
    // Every packet goes through the end tracker, which streamFrames relies on once the video ends.
    ends_->add(*packet_.packet);
    if (sound_ && packet_.packet->stream_index == streams_.audio) sound_->offer(*packet_.packet);
    return result;
}

// False with `error` empty when the decoder has given its last picture.
bool VideoDecoder::decodeNext(std::string& error) {
    for (;;) {
        // Pictures already decoded are taken first; only EAGAIN leads to reading more input.
        const int received = avcodec_receive_frame(decoder_.context, decoded_.frame);
        if (received >= 0) return true;
        if (received == AVERROR_EOF) return false;
        if (received != AVERROR(EAGAIN)) {
            error = "cannot decode '" + path_ + "': " + describeError(received) + libraryReason();
            return false;
        }
        int result = 0;
        for (;;) {
            result = readPacket();
            // Non-video packets are skipped here, after readPacket has offered any audio to the
            // sound track.
            if (result < 0 || packet_.packet->stream_index == streams_.video) break;
            av_packet_unref(packet_.packet);
        }
        // At the end of the file a null packet drains the frames the decoder still holds.
        const int sent = avcodec_send_packet(decoder_.context, result < 0 ? nullptr : packet_.packet);
        av_packet_unref(packet_.packet);
        // AVERROR_EOF is tolerated: after the drain the decoder refuses further packets, and
        // receive_frame then reports its end.
        if (sent < 0 && sent != AVERROR_EOF) {
            error = "cannot decode '" + path_ + "': " + describeError(sent) + libraryReason();
            return false;
        }
    }
}

// `current_` into `picture_`, straight RGBA.
bool VideoDecoder::convert(std::string& error) {
    const AVFrame& frame = *current_.frame;
    // The first converted picture fixes the size for the rest of the input.
    if (width_ == 0) {
        width_ = frame.width, height_ = frame.height;
    } else if (frame.width != width_ || frame.height != height_) {
        error = "'" + path_ + "' changes its picture size from " + std::to_string(width_) + "x" +
                std::to_string(height_) + " to " + std::to_string(frame.width) + "x" + std::to_string(frame.height);
        return false;
    }
    scaler_.context = sws_getCachedContext(scaler_.context, frame.width, frame.height,
                                           static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                           AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_.context) {
        error = "cannot convert the pictures of '" + path_ + "' to RGBA";
        return false;
    }
    // The input matrix comes from colourspaceOf and the input range from the frame's tag. The
    // output is full-range RGB, with brightness 0 and contrast and saturation 1.0 in 16.16 fixed
    // point.
    const int* table = sws_getCoefficients(colourspaceOf(frame));
    sws_setColorspaceDetails(scaler_.context, table, frame.color_range == AVCOL_RANGE_JPEG, table, 1, 0,
                             1 << 16, 1 << 16);
    picture_ = Image(frame.width, frame.height);
    // Only the first plane is used, since RGBA is packed, with rows exactly width × 4 bytes.
    uint8_t* planes[4] = {picture_.rgba.data()};
    const int strides[4] = {frame.width * 4};
    sws_scale(scaler_.context, frame.data, frame.linesize, 0, frame.height, planes, strides);
    ++shown_;
    return true;
}

}  // namespace fx::player
