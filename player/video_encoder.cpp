/*
 * Builds an FFmpeg output with one video stream from the encoder the codec choice names. When a
 * sound track is given, a second stream copies or re-encodes it. Each frame is converted from
 * straight RGBA to the encoder's pixel format, stamped with the running frame count and encoded,
 * and its packets go to the muxer interleaved. After every frame, the sound packets queued before
 * the video's current length are written too. open comes first and finish last: it flushes the
 * video encoder, writes the sound up to the video's end, drains the sound encoder and writes the
 * trailer.
 */
#include "player/video_encoder.h"

#include "player/ffmpeg_log.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace fx::player {
namespace {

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
    // Every codec not named above, including both Hap kinds, goes to the hap encoder;
    // setEncoderOptions picks its format.
    default: return {"hap", AV_PIX_FMT_RGBA};  // the encoder takes RGBA only
    }
}

const char* containerName(Container container) {
    switch (container) {
    case Container::Mp4: return "mp4";
    case Container::Mov: return "mov";
    case Container::WebM: return "webm";
    case Container::Nut: return "nut";
    // These are short muxer names for avformat_alloc_output_context2; any other container is
    // written as Matroska.
    default: return "matroska";
    }
}

bool isRgb(AVPixelFormat format) { return format == AV_PIX_FMT_RGBA || format == AV_PIX_FMT_BGRA; }

}  // namespace

VideoEncoder::~VideoEncoder() {
    if (output_) {
        // avio_closep in finish nulls pb, so a file already closed there is not closed again.
        if (output_->pb && !(output_->oformat->flags & AVFMT_NOFILE)) avio_closep(&output_->pb);
        avformat_free_context(output_);
    }
}

bool VideoEncoder::open(OutputFormat format, const std::string& path, const std::string& temporaryPath,
                        const VideoSinkOptions& options, std::string& error) {
    path_ = format.toStandardOutput ? "standard output" : path;
    alpha_ = keepsAlpha(format);
    const EncoderChoice choice = encoderFor(format.codec);
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
    if (!codec) {
        error = "cannot write '" + path_ + "': this FFmpeg has no " + choice.encoder + " encoder";
        return false;
    }
    // Output goes to temporaryPath; path only names the file in error messages.
    const std::string url = format.toStandardOutput ? "pipe:1" : temporaryPath;
    int result = avformat_alloc_output_context2(&output_, nullptr, containerName(format.container), url.c_str());
    AVStream* stream = result >= 0 ? avformat_new_stream(output_, nullptr) : nullptr;
    encoder_.context = stream ? avcodec_alloc_context3(codec) : nullptr;
    if (!encoder_.context) {
        // When allocation succeeded but a later step failed, result is non-negative, so ENOMEM is
        // reported instead.
        error = "cannot write '" + path_ + "': " + describeError(result < 0 ? result : AVERROR(ENOMEM));
        return false;
    }
    AVCodecContext& c = *encoder_.context;
    c.width = options.width;
    c.height = options.height;
    c.pix_fmt = choice.pixelFormat;
    // The time base is the inverse of the rate, so a pts counts frames: at 30000/1001 the time
    // base is 1001/30000, and pts 1 is one frame.
    c.time_base = {options.rate.denominator, options.rate.numerator};
    c.framerate = {options.rate.numerator, options.rate.denominator};
    c.thread_count = 0;
    // YUV outputs are tagged BT.709 limited range, matching the conversion set up at the end of
    // open.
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
    // The muxer may change this when the header is written, which is why packets are rescaled to
    // it.
    stream->time_base = c.time_base;
    stream->avg_frame_rate = c.framerate;
    stream_ = stream;
    // The sound stream must exist before the header is written.
    if (options.sound && !addSound(*options.sound, format.container, error)) return false;
    // For formats with no file of their own, result still holds the earlier non-negative value.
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
    // Input RGBA is taken as full range, and output as BT.709 limited range.
    sws_setColorspaceDetails(scaler_.context, table, 1, table, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool VideoEncoder::write(const Image& straight, std::string& error) {
    // The encoder may still hold a reference to the last frame, so the buffer is made writable,
    // copied if needed.
    int result = av_frame_make_writable(picture_.frame);
    if (result < 0) return failed(result, error);
    const Image* pixels = &straight;
    Image overBlack;
    // Without alpha in the output, a premultiplied copy is encoded instead of the straight pixels;
    // the caller's image is left unchanged.
    if (!alpha_) {
        overBlack = straight;
        premultiply(overBlack);
        pixels = &overBlack;
    }
    const uint8_t* planes[4] = {pixels->rgba.data()};
    const int strides[4] = {pixels->width * 4};
    sws_scale(scaler_.context, planes, strides, 0, pixels->height, picture_.frame->data, picture_.frame->linesize);
    // E.g. at 25 fps the 51st frame gets pts 50, two seconds in.
    picture_.frame->pts = written_++;
    // Sound is written after each frame, so it stays interleaved with the video written so far.
    return encode(picture_.frame, error) && writeSound(error);
}

bool VideoEncoder::finish(std::string& error) {
    if (!encode(nullptr, error)) return false;
    if (sound_) {
        // The source may have stopped reading before the sound caught up with the last frame, so
        // it reads on to the video's end.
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

void VideoEncoder::setEncoderOptions(VideoCodec codec, std::optional<int> crf, AVCodecContext& c) {
    switch (codec) {
    case VideoCodec::H264:
        av_opt_set(c.priv_data, "preset", "fast", 0);
        // Without a crf, H.264 uses 18 and VP9 uses 31.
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
bool VideoEncoder::addSound(SoundTrack& sound, Container container, std::string& error) {
    AVStream* stream = avformat_new_stream(output_, nullptr);
    if (!stream) return failed(AVERROR(ENOMEM), error);
    // A result of 1 means the container can hold the codec; 0 or an error both lead to encoding.
    if (avformat_query_codec(output_->oformat, sound.parameters().codec_id, FF_COMPLIANCE_NORMAL) == 1) {
        const int result = avcodec_parameters_copy(stream->codecpar, &sound.parameters());
        if (result < 0) return failed(result, error);
        // A tag from the source container may not fit this one, so the muxer picks its own.
        stream->codecpar->codec_tag = 0;
        // Copied packets keep the source's times, which writer rescales from this time base.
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
PacketWriter VideoEncoder::writer() {
    return [this](AVPacket* packet, AVRational timeBase, std::string& error) {
        av_packet_rescale_ts(packet, timeBase, soundStream_->time_base);
        packet->stream_index = soundStream_->index;
        const int result = av_interleaved_write_frame(output_, packet);
        return result >= 0 || failed(result, error);
    };
}

// The sound the source has read so far, up to the end of the video written; at the end,
// sound past the last frame stays unwritten.
bool VideoEncoder::writeSound(std::string& error) {
    if (!sound_) return true;
    // take returns packets starting before the video written so far: after 50 frames at 25 fps,
    // those before 2 s.
    while (AVPacket* taken = sound_->take(videoSeconds())) {
        Packet packet;
        // The taken packet's data moves into an owned Packet, and its empty shell is freed.
        av_packet_move_ref(packet.packet, taken);
        av_packet_free(&taken);
        const bool written = soundEncoder_ ? soundEncoder_->add(packet.packet, writer(), error)
                                           : writer()(packet.packet, sound_->timeBase(), error);
        if (!written) return false;
    }
    return true;
}

bool VideoEncoder::failed(int result, std::string& error) const {
    error = "cannot write '" + path_ + "': " + describeError(result) + libraryReason();
    return false;
}

// A null frame flushes the encoder.
bool VideoEncoder::encode(const AVFrame* frame, std::string& error) {
    int result = avcodec_send_frame(encoder_.context, frame);
    if (result < 0) return failed(result, error);
    for (;;) {
        result = avcodec_receive_packet(encoder_.context, packet_.packet);
        // EAGAIN means more input is needed; AVERROR_EOF comes after a flush has drained
        // everything.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return failed(result, error);
        // Packets come in the encoder's time base and are rescaled to the stream's, which the
        // muxer may have changed.
        av_packet_rescale_ts(packet_.packet, encoder_.context->time_base, stream_->time_base);
        packet_.packet->stream_index = stream_->index;
        result = av_interleaved_write_frame(output_, packet_.packet);
        if (result < 0) return failed(result, error);
    }
}

}  // namespace fx::player
