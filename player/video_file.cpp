#include "player/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>

namespace fx::player {
namespace {

// FFmpeg's own lines (encoder statistics, warnings, its errors) would bury the tool's
// progress and say less than its one-line messages: they reach the terminal only when asked
// for, and otherwise the last error is kept to give the reason in those messages.
std::atomic<bool> libraryLogShown{false};
std::mutex lastLibraryErrorMutex;
std::string lastLibraryError;

void keepLibraryLine(void* object, int level, const char* format, va_list arguments) {
    if (libraryLogShown) {
        av_log_default_callback(object, level, format, arguments);
        return;
    }
    if (level > AV_LOG_ERROR) return;
    char line[512];
    int printPrefix = 0;  // without the "[libx264 @ 0x...]" prefix
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const std::lock_guard<std::mutex> lock(lastLibraryErrorMutex);
    lastLibraryError = text;
}

void routeLibraryLog() {
    av_log_set_level(libraryLogShown ? AV_LOG_INFO : AV_LOG_ERROR);
    av_log_set_callback(keepLibraryLine);
}

// " (the library's last error)" once, if it logged one since the last call.
std::string libraryReason() {
    const std::lock_guard<std::mutex> lock(lastLibraryErrorMutex);
    std::string reason = lastLibraryError.empty() ? "" : " (" + lastLibraryError + ")";
    lastLibraryError.clear();
    return reason;
}

std::string describeError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// "-" is standard input or output.
const char* ffmpegUrl(const std::string& path, const char* pipe) { return path == "-" ? pipe : path.c_str(); }

// One owner for each FFmpeg object, freed with FFmpeg's own function.
struct FormatInput {
    AVFormatContext* context = nullptr;
    ~FormatInput() { avformat_close_input(&context); }
};
struct CodecContext {
    AVCodecContext* context = nullptr;
    ~CodecContext() { avcodec_free_context(&context); }
};
struct FramePicture {
    AVFrame* frame = av_frame_alloc();
    ~FramePicture() { av_frame_free(&frame); }
};
struct Packet {
    AVPacket* packet = av_packet_alloc();
    ~Packet() { av_packet_free(&packet); }
};
struct Scaler {
    SwsContext* context = nullptr;
    ~Scaler() { sws_freeContext(context); }
};
struct Resampler {
    SwrContext* context = nullptr;
    ~Resampler() { swr_free(&context); }
};
struct SampleFifo {
    AVAudioFifo* fifo = nullptr;
    ~SampleFifo() {
        if (fifo) av_audio_fifo_free(fifo);
    }
};

// The best video stream and the first audio stream of an input.
struct Streams {
    int video = -1;
    int audio = -1;
};

bool isStream(const std::string& path) { return path == "-" || isDeviceInput(path); }

// A camera speaks Video4Linux; a pipe carries a stream FFmpeg recognises by its content.
const AVInputFormat* inputFormatFor(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_character_file(std::filesystem::u8path(path), ec)) return nullptr;
    avdevice_register_all();
    return av_find_input_format("v4l2");
}

bool openInput(const std::string& path, FormatInput& input, Streams& streams, std::string& error) {
    int result = avformat_open_input(&input.context, ffmpegUrl(path, "pipe:0"), inputFormatFor(path), nullptr);
    if (result >= 0) result = avformat_find_stream_info(input.context, nullptr);
    if (result >= 0) result = av_find_best_stream(input.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (result < 0) {
        error = "cannot read '" + path + "': " +
                (result == AVERROR_STREAM_NOT_FOUND ? std::string("no video in it") : describeError(result)) +
                libraryReason();
        return false;
    }
    streams.video = result;
    const int audio = av_find_best_stream(input.context, AVMEDIA_TYPE_AUDIO, -1, streams.video, nullptr, 0);
    streams.audio = audio >= 0 ? audio : -1;
    return true;
}

// Where a stream's time 0 is: its start time, as a player shows it.
int64_t originOf(const AVStream& stream) { return stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time; }

int64_t timestampOf(const AVPacket& packet) { return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts; }

// What the times of a stream's packets are counted in, from its start.
struct StreamClock {
    int index = -1;
    int64_t origin = 0;
    AVRational timeBase = {1, 1};

    static StreamClock of(const AVStream& stream) { return {stream.index, originOf(stream), stream.time_base}; }
    double secondsOf(int64_t timestamp) const { return (timestamp - origin) * av_q2d(timeBase); }
};

// Where an input's picture and sound end, in seconds from each stream's start, learnt from
// their packets as the demuxer meets them.
class StreamEnds {
public:
    StreamEnds(StreamClock video, std::optional<StreamClock> sound, FrameRate rate)
        : video_(video), sound_(sound), frame_(1.0 / rate.perSecond()) {}

    void add(const AVPacket& packet) {
        if (packet.stream_index == video_.index) {
            picture_ = std::max(picture_, endOf(packet, video_, picture_, frame_));
            ++pictures_;
        } else if (sound_ && packet.stream_index == sound_->index) {
            soundEnd_ = std::max(soundEnd_, endOf(packet, *sound_, soundEnd_, 0.0));
        }
    }

    bool hasPictures() const { return pictures_ > 0; }
    double end() const { return std::max(picture_, soundEnd_); }

private:
    // A packet without a time follows the one before it; one without a length lasts `length`.
    static double endOf(const AVPacket& packet, const StreamClock& clock, double previousEnd, double length) {
        const int64_t timestamp = timestampOf(packet);
        const double start = timestamp == AV_NOPTS_VALUE ? previousEnd : clock.secondsOf(timestamp);
        return start + (packet.duration > 0 ? packet.duration * av_q2d(clock.timeBase) : length);
    }

    StreamClock video_;
    std::optional<StreamClock> sound_;
    double frame_;
    double picture_ = 0.0, soundEnd_ = 0.0;
    int pictures_ = 0;
};

std::optional<StreamClock> soundClock(const AVFormatContext& input, const Streams& streams, bool withSound) {
    if (!withSound || streams.audio < 0) return std::nullopt;
    return StreamClock::of(*input.streams[streams.audio]);
}

// The ends from every packet of a second, demux-only pass over a file: cheap, and exact where
// the container's durations are missing or estimates.
std::optional<StreamEnds> measureEnds(const std::string& path, bool withSound, FrameRate rate) {
    FormatInput input;
    Streams streams;
    std::string ignored;
    if (!openInput(path, input, streams, ignored)) return std::nullopt;
    StreamEnds ends(StreamClock::of(*input.context->streams[streams.video]),
                    soundClock(*input.context, streams, withSound), rate);
    Packet packet;
    while (av_read_frame(input.context, packet.packet) >= 0) {
        ends.add(*packet.packet);
        av_packet_unref(packet.packet);
    }
    return ends;
}

// The matrix a player assumes for untagged video: BT.709 from HD up, BT.601 below.
int colourspaceOf(const AVFrame& frame) {
    if (frame.colorspace != AVCOL_SPC_UNSPECIFIED) return frame.colorspace;
    return frame.height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

// FFmpeg's own VP9 decoder drops the alpha a WebM keeps beside the picture; libvpx reads it.
const AVCodec* decoderFor(const AVStream& stream) {
    const AVDictionaryEntry* alphaMode = av_dict_get(stream.metadata, "alpha_mode", nullptr, 0);
    if (stream.codecpar->codec_id == AV_CODEC_ID_VP9 && alphaMode && std::string(alphaMode->value) == "1")
        if (const AVCodec* libvpx = avcodec_find_decoder_by_name("libvpx-vp9")) return libvpx;
    return avcodec_find_decoder(stream.codecpar->codec_id);
}

}  // namespace

// The first audio stream's packets within the section, as the video source's demuxer meets
// them, queued until the sink takes them; their times start at the section's start.
class SoundTrack {
public:
    SoundTrack(const AVStream& stream, int64_t start, std::optional<int64_t> end)
        : stream_(stream), start_(start), end_(end) {}
    ~SoundTrack() {
        for (AVPacket* packet : queue_) av_packet_free(&packet);
    }
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    const AVCodecParameters& parameters() const { return *stream_.codecpar; }
    AVRational timeBase() const { return stream_.time_base; }
    bool ended() const { return ended_; }
    void end() { ended_ = true; }

    void offer(const AVPacket& packet) {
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
        reached_ = (timestamp - start_) * av_q2d(stream_.time_base);
        queue_.push_back(copy);
    }

    // Seconds after the section's start of the last packet queued.
    double reached() const { return reached_; }
    // Seconds after the section's start of a packet.
    double secondsOf(const AVPacket& packet) const { return timestampOf(packet) * av_q2d(stream_.time_base); }

    // The oldest queued packet if it starts before `seconds` after the section's start, owned
    // by the caller; else null.
    AVPacket* take(double seconds) {
        if (queue_.empty() || secondsOf(*queue_.front()) >= seconds) return nullptr;
        AVPacket* packet = queue_.front();
        queue_.pop_front();
        return packet;
    }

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

namespace {

// Frames at the input's frame rate over its whole time line: a variable-rate input's pictures
// repeated over its gaps, and the last one held while the sound goes on.
class VideoSource : public FrameSource {
public:
    bool open(const std::string& path, const Section& section, bool withSound, std::string& error) {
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
        if (!isStream(path) && !measure(path, section, withSound, error)) return false;
        if (section.start > 0.0) {
            // Seekable files start decoding at the key frame before the section; streams read on to it.
            const int64_t target = clock_.origin + static_cast<int64_t>(section.start / av_q2d(clock_.timeBase));
            if (!isStream(path)) av_seek_frame(input_.context, streams_.video, target, AVSEEK_FLAG_BACKWARD);
        }
        if (withSound && streams_.audio >= 0) openSound(section);
        return true;
    }

    std::optional<int> frameCount() const override { return frames_; }
    FrameRate rate() const override { return rate_; }
    std::vector<std::string> files() const override {
        return isStream(path_) ? std::vector<std::string>{} : std::vector<std::string>{path_};
    }
    SoundTrack* sound() override { return sound_.get(); }
    std::optional<double> length() const override { return length_; }

    bool read(Image& straight, double& seconds, std::string& error) override {
        if (frames_ && next_ >= *frames_) {
            error = "no frame after the last one";
            return false;
        }
        if (!pictureUntil(next_, error)) return false;
        if (!frames_ && next_ >= streamFrames()) return false;  // a stream ended
        if (fresh_ && !convert(error)) return false;
        fresh_ = false;
        straight = picture_;
        seconds = grid_->secondsOf(next_++);
        return true;
    }

private:
    // Frames of the file's time line, from its packets.
    bool measure(const std::string& path, const Section& section, bool withSound, std::string& error) {
        const std::optional<StreamEnds> ends = measureEnds(path, withSound, rate_);
        if (!ends || !ends->hasPictures()) {
            error = "cannot read '" + path + "': it holds no video frames";
            return false;
        }
        length_ = ends->end();
        frames_ = grid_->framesUntil(*length_);
        if (*frames_ > 0) return true;
        error = "cannot read '" + path + "': the section starts at " + secondsText(section.start) +
                ", after its end (it lasts " + secondsText(*length_) + ")";
        return false;
    }

    // A stream's frames, known once it has ended: up to the end of its picture or sound.
    int streamFrames() const {
        return grid_->framesUntil(videoEnded_ ? ends_->end() : std::numeric_limits<double>::infinity());
    }

    // Makes `current_` the newest picture that starts by frame `slot`; the first picture of all
    // stands in for frames before it.
    bool pictureUntil(int slot, std::string& error) {
        while (!videoEnded_) {
            if (!pending_) {
                if (!decodeNext(error)) {
                    if (!error.empty()) return false;
                    videoEnded_ = true;
                    break;
                }
                pending_ = true;
            }
            if (grid_->slotOf(secondsOf(*decoded_.frame)) > slot && (fresh_ || shown_ > 0)) break;
            av_frame_unref(current_.frame);
            av_frame_move_ref(current_.frame, decoded_.frame);
            pending_ = false;
            fresh_ = true;
        }
        if (fresh_ || shown_ > 0) return true;
        error = "cannot decode '" + path_ + "': no picture came out of it" + libraryReason();
        return false;
    }

    void openSound(const Section& section) {
        const AVStream& audio = *input_.context->streams[streams_.audio];
        const double toTicks = 1.0 / av_q2d(audio.time_base);
        const int64_t start = originOf(audio) + static_cast<int64_t>(section.start * toTicks);
        std::optional<int64_t> end;
        if (section.duration) end = start + static_cast<int64_t>(*section.duration * toTicks);
        sound_ = std::make_unique<SoundTrack>(audio, start, end);
        sound_->readUntil = [this](double seconds) {
            while (!sound_->ended() && sound_->reached() < seconds) {
                if (readPacket() < 0) sound_->end();
                av_packet_unref(packet_.packet);
            }
        };
    }

    double secondsOf(const AVFrame& frame) {
        const int64_t timestamp = frame.best_effort_timestamp;
        if (timestamp == AV_NOPTS_VALUE) return grid_->secondsOf(next_);
        return clock_.secondsOf(timestamp);
    }

    // The next packet of the input; sound packets on the way go to the sound track.
    int readPacket() {
        const int result = av_read_frame(input_.context, packet_.packet);
        if (result < 0) return result;
        ends_->add(*packet_.packet);
        if (sound_ && packet_.packet->stream_index == streams_.audio) sound_->offer(*packet_.packet);
        return result;
    }

    // False with `error` empty when the decoder has given its last picture.
    bool decodeNext(std::string& error) {
        for (;;) {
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
                if (result < 0 || packet_.packet->stream_index == streams_.video) break;
                av_packet_unref(packet_.packet);
            }
            // At the end of the file a null packet drains the frames the decoder still holds.
            const int sent = avcodec_send_packet(decoder_.context, result < 0 ? nullptr : packet_.packet);
            av_packet_unref(packet_.packet);
            if (sent < 0 && sent != AVERROR_EOF) {
                error = "cannot decode '" + path_ + "': " + describeError(sent) + libraryReason();
                return false;
            }
        }
    }

    // `current_` into `picture_`, straight RGBA.
    bool convert(std::string& error) {
        const AVFrame& frame = *current_.frame;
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
        const int* table = sws_getCoefficients(colourspaceOf(frame));
        sws_setColorspaceDetails(scaler_.context, table, frame.color_range == AVCOL_RANGE_JPEG, table, 1, 0,
                                 1 << 16, 1 << 16);
        picture_ = Image(frame.width, frame.height);
        uint8_t* planes[4] = {picture_.rgba.data()};
        const int strides[4] = {frame.width * 4};
        sws_scale(scaler_.context, frame.data, frame.linesize, 0, frame.height, planes, strides);
        ++shown_;
        return true;
    }

    std::string path_;
    FormatInput input_;
    Streams streams_;
    CodecContext decoder_;
    FramePicture decoded_;  // the next picture, once `pending_`
    FramePicture current_;  // the picture of the frames being read
    Packet packet_;
    Scaler scaler_;
    std::unique_ptr<SoundTrack> sound_;
    StreamClock clock_;
    FrameRate rate_;
    std::optional<FrameGrid> grid_;
    std::optional<StreamEnds> ends_;
    std::optional<int> frames_;
    std::optional<double> length_;
    Image picture_;
    int next_ = 0;         // the next frame read() gives
    int shown_ = 0;        // pictures converted so far
    bool pending_ = false;
    bool fresh_ = false;   // `current_` is newer than `picture_`
    bool videoEnded_ = false;
    int width_ = 0, height_ = 0;
};

struct EncoderChoice {
    const char* encoder;
    AVPixelFormat pixelFormat;
};

EncoderChoice encoderFor(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::H264: return {"libx264", AV_PIX_FMT_YUV420P};
    case VideoCodec::ProRes4444: return {"prores_ks", AV_PIX_FMT_YUVA444P10};
    case VideoCodec::FFV1: return {"ffv1", AV_PIX_FMT_BGRA};  // lossless RGB with alpha
    case VideoCodec::VP9: return {"libvpx-vp9", AV_PIX_FMT_YUVA420P};
    default: return {"hap", AV_PIX_FMT_RGBA};  // the encoder takes RGBA only
    }
}

const char* containerName(Container container) {
    switch (container) {
    case Container::Mp4: return "mp4";
    case Container::Mov: return "mov";
    case Container::WebM: return "webm";
    case Container::Nut: return "nut";
    default: return "matroska";
    }
}

bool isRgb(AVPixelFormat format) { return format == AV_PIX_FMT_RGBA || format == AV_PIX_FMT_BGRA; }

// Decodes sound a container cannot take and encodes it into one it can (AAC, Opus for WebM),
// through a FIFO that cuts the samples into the encoder's frame size.
class SoundEncoder {
public:
    bool open(const SoundTrack& sound, Container container, AVFormatContext& output, AVStream& stream,
              std::string& error) {
        const AVCodec* decoder = avcodec_find_decoder(sound.parameters().codec_id);
        const AVCodec* encoder = avcodec_find_encoder_by_name(container == Container::WebM ? "libopus" : "aac");
        decoder_.context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        encoder_.context = encoder ? avcodec_alloc_context3(encoder) : nullptr;
        if (!decoder_.context || !encoder_.context) {
            error = std::string("this FFmpeg cannot ") + (decoder ? "encode" : "decode") + " the sound";
            return false;
        }
        int result = avcodec_parameters_to_context(decoder_.context, &sound.parameters());
        if (result >= 0) result = avcodec_open2(decoder_.context, decoder, nullptr);
        AVCodecContext& c = *encoder_.context;
        c.sample_rate = container == Container::WebM ? 48000 : decoder_.context->sample_rate;
        c.sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        if (result >= 0) result = av_channel_layout_copy(&c.ch_layout, &decoder_.context->ch_layout);
        if (c.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&c.ch_layout, c.ch_layout.nb_channels);
        c.bit_rate = 192000;
        c.time_base = {1, c.sample_rate};
        if (output.oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (result >= 0) result = avcodec_open2(&c, encoder, nullptr);
        if (result >= 0) result = avcodec_parameters_from_context(stream.codecpar, &c);
        if (result >= 0)
            result = swr_alloc_set_opts2(&resampler_.context, &c.ch_layout, c.sample_fmt, c.sample_rate,
                                         &decoder_.context->ch_layout, decoder_.context->sample_fmt,
                                         decoder_.context->sample_rate, 0, nullptr);
        if (result >= 0) result = swr_init(resampler_.context);
        fifo_.fifo = result >= 0 ? av_audio_fifo_alloc(c.sample_fmt, c.ch_layout.nb_channels, 1) : nullptr;
        if (result < 0 || !fifo_.fifo) {
            error = "cannot encode the sound: " + describeError(result < 0 ? result : AVERROR(ENOMEM));
            return false;
        }
        stream.time_base = c.time_base;
        return true;
    }

    const AVCodecContext& encoder() const { return *encoder_.context; }

    // Decodes `packet` (null at the end) and hands each encoded packet to `write`.
    template <typename Write>
    bool add(const AVPacket* packet, Write&& write, std::string& error) {
        int result = avcodec_send_packet(decoder_.context, packet);
        while (result >= 0 || result == AVERROR(EAGAIN)) {
            result = avcodec_receive_frame(decoder_.context, decoded_.frame);
            if (result < 0) break;
            if (!convert(decoded_.frame, error)) return false;
            av_frame_unref(decoded_.frame);
            if (!encodeFull(false, write, error)) return false;
        }
        if (packet) return result == AVERROR(EAGAIN) || result == AVERROR_EOF || failed(result, error);
        // Flushes the resampler, the FIFO's last short frame and the encoder.
        return convert(nullptr, error) && encodeFull(true, write, error) && encode(nullptr, write, error);
    }

private:
    bool failed(int result, std::string& error) const {
        error = "cannot encode the sound: " + describeError(result);
        return false;
    }

    bool convert(const AVFrame* frame, std::string& error) {
        const int inputSamples = frame ? frame->nb_samples : 0;
        const int room = swr_get_out_samples(resampler_.context, inputSamples);
        if (room <= 0) return true;
        uint8_t** samples = nullptr;
        int result = av_samples_alloc_array_and_samples(&samples, nullptr, encoder_.context->ch_layout.nb_channels,
                                                        room, encoder_.context->sample_fmt, 0);
        if (result < 0) return failed(result, error);
        result = swr_convert(resampler_.context, samples, room,
                             frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputSamples);
        if (result > 0) result = av_audio_fifo_write(fifo_.fifo, reinterpret_cast<void**>(samples), result);
        av_freep(&samples[0]);
        av_freep(&samples);
        return result >= 0 || failed(result, error);
    }

    template <typename Write>
    bool encodeFull(bool last, Write&& write, std::string& error) {
        const AVCodecContext& c = *encoder_.context;
        const int frameSize = c.frame_size > 0 ? c.frame_size : 1024;
        while (av_audio_fifo_size(fifo_.fifo) >= frameSize || (last && av_audio_fifo_size(fifo_.fifo) > 0)) {
            FramePicture frame;
            frame.frame->nb_samples = std::min(frameSize, av_audio_fifo_size(fifo_.fifo));
            frame.frame->format = c.sample_fmt;
            frame.frame->sample_rate = c.sample_rate;
            int result = av_channel_layout_copy(&frame.frame->ch_layout, &c.ch_layout);
            if (result >= 0) result = av_frame_get_buffer(frame.frame, 0);
            if (result >= 0)
                result = av_audio_fifo_read(fifo_.fifo, reinterpret_cast<void**>(frame.frame->data), frame.frame->nb_samples);
            if (result < 0) return failed(result, error);
            frame.frame->pts = samplesWritten_;
            samplesWritten_ += frame.frame->nb_samples;
            if (!encode(frame.frame, write, error)) return false;
        }
        return true;
    }

    template <typename Write>
    bool encode(const AVFrame* frame, Write&& write, std::string& error) {
        int result = avcodec_send_frame(encoder_.context, frame);
        if (result < 0) return failed(result, error);
        for (;;) {
            Packet packet;
            result = avcodec_receive_packet(encoder_.context, packet.packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
            if (result < 0) return failed(result, error);
            if (!write(packet.packet, encoder_.context->time_base, error)) return false;
        }
    }

    CodecContext decoder_, encoder_;
    FramePicture decoded_;
    Resampler resampler_;
    SampleFifo fifo_;
    int64_t samplesWritten_ = 0;
};

class VideoSink : public FrameSink {
public:
    ~VideoSink() override {
        if (output_) {
            if (output_->pb && !(output_->oformat->flags & AVFMT_NOFILE)) avio_closep(&output_->pb);
            avformat_free_context(output_);
        }
    }

    bool open(OutputFormat format, const std::string& path, const std::string& temporaryPath,
              const VideoSinkOptions& options, std::string& error) {
        path_ = format.toStandardOutput ? "standard output" : path;
        alpha_ = keepsAlpha(format);
        const EncoderChoice choice = encoderFor(format.codec);
        const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
        if (!codec) {
            error = "cannot write '" + path_ + "': this FFmpeg has no " + choice.encoder + " encoder";
            return false;
        }
        const std::string url = format.toStandardOutput ? "pipe:1" : temporaryPath;
        int result = avformat_alloc_output_context2(&output_, nullptr, containerName(format.container), url.c_str());
        AVStream* stream = result >= 0 ? avformat_new_stream(output_, nullptr) : nullptr;
        encoder_.context = stream ? avcodec_alloc_context3(codec) : nullptr;
        if (!encoder_.context) {
            error = "cannot write '" + path_ + "': " + describeError(result < 0 ? result : AVERROR(ENOMEM));
            return false;
        }
        AVCodecContext& c = *encoder_.context;
        c.width = options.width;
        c.height = options.height;
        c.pix_fmt = choice.pixelFormat;
        c.time_base = {options.rate.denominator, options.rate.numerator};
        c.framerate = {options.rate.numerator, options.rate.denominator};
        c.thread_count = 0;
        if (!isRgb(choice.pixelFormat)) {
            c.colorspace = AVCOL_SPC_BT709;
            c.color_primaries = AVCOL_PRI_BT709;
            c.color_trc = AVCOL_TRC_BT709;
            c.color_range = AVCOL_RANGE_MPEG;
        }
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        setEncoderOptions(format.codec, options.crf, c);
        result = avcodec_open2(&c, codec, nullptr);
        if (result >= 0) result = avcodec_parameters_from_context(stream->codecpar, &c);
        if (result < 0) {
            error = "cannot write '" + path_ + "': the " + choice.encoder + " encoder refused (" +
                    describeError(result) + ")" + libraryReason();
            return false;
        }
        stream->time_base = c.time_base;
        stream->avg_frame_rate = c.framerate;
        stream_ = stream;
        if (options.sound && !addSound(*options.sound, format.container, error)) return false;
        if (!(output_->oformat->flags & AVFMT_NOFILE)) result = avio_open(&output_->pb, url.c_str(), AVIO_FLAG_WRITE);
        if (result >= 0) result = avformat_write_header(output_, nullptr);
        if (result < 0) {
            error = "cannot write '" + path_ + "': " + describeError(result);
            return false;
        }
        picture_.frame->format = c.pix_fmt;
        picture_.frame->width = options.width;
        picture_.frame->height = options.height;
        result = av_frame_get_buffer(picture_.frame, 0);
        scaler_.context = sws_getContext(options.width, options.height, AV_PIX_FMT_RGBA, options.width, options.height,
                                         c.pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (result < 0 || !scaler_.context) {
            error = "cannot write '" + path_ + "': no memory for its frames";
            return false;
        }
        const int* table = sws_getCoefficients(AVCOL_SPC_BT709);
        sws_setColorspaceDetails(scaler_.context, table, 1, table, 0, 0, 1 << 16, 1 << 16);
        return true;
    }

    bool write(const Image& straight, std::string& error) override {
        int result = av_frame_make_writable(picture_.frame);
        if (result < 0) return failed(result, error);
        const Image* pixels = &straight;
        Image overBlack;
        if (!alpha_) {
            overBlack = straight;
            premultiply(overBlack);
            pixels = &overBlack;
        }
        const uint8_t* planes[4] = {pixels->rgba.data()};
        const int strides[4] = {pixels->width * 4};
        sws_scale(scaler_.context, planes, strides, 0, pixels->height, picture_.frame->data, picture_.frame->linesize);
        picture_.frame->pts = written_++;
        return encode(picture_.frame, error) && writeSound(error);
    }

    // Seconds of video written.
    double videoSeconds() const { return written_ * av_q2d(av_inv_q(encoder_.context->framerate)); }

    bool finish(std::string& error) override {
        if (!encode(nullptr, error)) return false;
        if (sound_) {
            sound_->readUntil(videoSeconds());
            if (!writeSound(error)) return false;
            if (soundEncoder_ && !soundEncoder_->add(nullptr, writer(), error)) return false;
        }
        const int result = av_write_trailer(output_);
        if (result < 0) return failed(result, error);
        if (output_->oformat->flags & AVFMT_NOFILE) return true;
        const int closed = avio_closep(&output_->pb);
        return closed >= 0 || failed(closed, error);
    }

private:
    static void setEncoderOptions(VideoCodec codec, std::optional<int> crf, AVCodecContext& c) {
        switch (codec) {
        case VideoCodec::H264:
            av_opt_set(c.priv_data, "preset", "fast", 0);
            av_opt_set_int(c.priv_data, "crf", crf.value_or(18), 0);
            break;
        case VideoCodec::VP9:
            c.bit_rate = 0;  // constant quality
            av_opt_set_int(c.priv_data, "crf", crf.value_or(31), 0);
            av_opt_set(c.priv_data, "deadline", "good", 0);
            av_opt_set_int(c.priv_data, "cpu-used", 4, 0);
            av_opt_set_int(c.priv_data, "row-mt", 1, 0);
            break;
        case VideoCodec::ProRes4444:
            av_opt_set(c.priv_data, "profile", "4444", 0);
            av_opt_set(c.priv_data, "vendor", "apl0", 0);
            break;
        case VideoCodec::FFV1:
            c.level = 3;
            c.slices = 4;
            break;
        default: av_opt_set(c.priv_data, "format", codec == VideoCodec::Hap ? "hap" : "hap_alpha", 0);
        }
    }

    // Copied when the container takes the codec, else encoded.
    bool addSound(SoundTrack& sound, Container container, std::string& error) {
        AVStream* stream = avformat_new_stream(output_, nullptr);
        if (!stream) return failed(AVERROR(ENOMEM), error);
        if (avformat_query_codec(output_->oformat, sound.parameters().codec_id, FF_COMPLIANCE_NORMAL) == 1) {
            const int result = avcodec_parameters_copy(stream->codecpar, &sound.parameters());
            if (result < 0) return failed(result, error);
            stream->codecpar->codec_tag = 0;
            stream->time_base = sound.timeBase();
        } else {
            soundEncoder_ = std::make_unique<SoundEncoder>();
            if (!soundEncoder_->open(sound, container, *output_, *stream, error)) {
                error = "cannot write '" + path_ + "': " + error;
                return false;
            }
        }
        sound_ = &sound;
        soundStream_ = stream;
        return true;
    }

    // Writes a packet of the sound stream, its times in `timeBase`.
    std::function<bool(AVPacket*, AVRational, std::string&)> writer() {
        return [this](AVPacket* packet, AVRational timeBase, std::string& error) {
            av_packet_rescale_ts(packet, timeBase, soundStream_->time_base);
            packet->stream_index = soundStream_->index;
            const int result = av_interleaved_write_frame(output_, packet);
            return result >= 0 || failed(result, error);
        };
    }

    // The sound the source has read so far, up to the end of the video written; at the end,
    // sound past the last frame stays unwritten.
    bool writeSound(std::string& error) {
        if (!sound_) return true;
        while (AVPacket* taken = sound_->take(videoSeconds())) {
            Packet packet;
            av_packet_move_ref(packet.packet, taken);
            av_packet_free(&taken);
            const bool written = soundEncoder_ ? soundEncoder_->add(packet.packet, writer(), error)
                                               : writer()(packet.packet, sound_->timeBase(), error);
            if (!written) return false;
        }
        return true;
    }

    bool failed(int result, std::string& error) const {
        error = "cannot write '" + path_ + "': " + describeError(result) + libraryReason();
        return false;
    }

    // A null frame flushes the encoder.
    bool encode(const AVFrame* frame, std::string& error) {
        int result = avcodec_send_frame(encoder_.context, frame);
        if (result < 0) return failed(result, error);
        for (;;) {
            result = avcodec_receive_packet(encoder_.context, packet_.packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
            if (result < 0) return failed(result, error);
            av_packet_rescale_ts(packet_.packet, encoder_.context->time_base, stream_->time_base);
            packet_.packet->stream_index = stream_->index;
            result = av_interleaved_write_frame(output_, packet_.packet);
            if (result < 0) return failed(result, error);
        }
    }

    std::string path_;
    bool alpha_ = false;
    AVFormatContext* output_ = nullptr;
    AVStream* stream_ = nullptr;
    CodecContext encoder_;
    FramePicture picture_;
    Packet packet_;
    Scaler scaler_;
    int64_t written_ = 0;
    SoundTrack* sound_ = nullptr;
    AVStream* soundStream_ = nullptr;
    std::unique_ptr<SoundEncoder> soundEncoder_;
};

}  // namespace

bool videoFilesSupported() { return true; }

void showLibraryLog(bool shown) { libraryLogShown = shown; }

std::unique_ptr<FrameSource> openVideoSource(const std::string& path, const Section& section, bool withSound,
                                             std::string& error) {
    routeLibraryLog();
    auto source = std::make_unique<VideoSource>();
    if (!source->open(path, section, withSound, error)) return nullptr;
    return source;
}

std::unique_ptr<FrameSink> openVideoSink(OutputFormat format, const std::string& path,
                                         const std::string& temporaryPath, const VideoSinkOptions& options,
                                         std::string& error) {
    routeLibraryLog();
    auto sink = std::make_unique<VideoSink>();
    if (!sink->open(format, path, temporaryPath, options, error)) return nullptr;
    return sink;
}

}  // namespace fx::player
