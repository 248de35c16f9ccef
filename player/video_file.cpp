#include "player/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace fx::player {
namespace {

// FFmpeg's own chatter (encoder statistics and the like) would bury the tool's progress;
// its errors still show.
void quietFFmpeg() { av_log_set_level(AV_LOG_ERROR); }

std::string describeError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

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

bool openInput(const std::string& path, FormatInput& input, int& stream, std::string& error) {
    int result = avformat_open_input(&input.context, path.c_str(), nullptr, nullptr);
    if (result >= 0) result = avformat_find_stream_info(input.context, nullptr);
    if (result >= 0) result = av_find_best_stream(input.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (result < 0) {
        error = "cannot read '" + path + "': " +
                (result == AVERROR_STREAM_NOT_FOUND ? std::string("no video in it") : describeError(result));
        return false;
    }
    stream = result;
    return true;
}

// Frames are counted from the packets of a second, demux-only pass: cheap, and exact where
// the stream's own count is missing or an estimate.
int countFrames(const std::string& path) {
    FormatInput input;
    int stream = -1;
    std::string ignored;
    if (!openInput(path, input, stream, ignored)) return 0;
    Packet packet;
    int frames = 0;
    while (av_read_frame(input.context, packet.packet) >= 0) {
        frames += packet.packet->stream_index == stream;
        av_packet_unref(packet.packet);
    }
    return frames;
}

// The matrix a player assumes for untagged video: BT.709 from HD up, BT.601 below.
int colourspaceOf(const AVFrame& frame) {
    if (frame.colorspace != AVCOL_SPC_UNSPECIFIED) return frame.colorspace;
    return frame.height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

class VideoSource : public FrameSource {
public:
    bool open(const std::string& path, std::string& error) {
        path_ = path;
        if (!openInput(path, input_, stream_, error)) return false;
        const AVStream& stream = *input_.context->streams[stream_];
        const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
        decoder_.context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        int result = decoder_.context ? avcodec_parameters_to_context(decoder_.context, stream.codecpar)
                                      : AVERROR_DECODER_NOT_FOUND;
        if (result >= 0) {
            decoder_.context->thread_count = 0;  // as many as FFmpeg sees fit
            result = avcodec_open2(decoder_.context, decoder, nullptr);
        }
        if (result < 0) {
            error = "cannot decode '" + path + "': " + describeError(result);
            return false;
        }
        timeBase_ = stream.time_base;
        const AVRational guessed = av_guess_frame_rate(input_.context, input_.context->streams[stream_], nullptr);
        if (guessed.num > 0 && guessed.den > 0) rate_ = {guessed.num, guessed.den};
        frames_ = countFrames(path);
        if (frames_ == 0) {
            error = "cannot read '" + path + "': it holds no video frames";
            return false;
        }
        return true;
    }

    int frameCount() const override { return frames_; }
    FrameRate rate() const override { return rate_; }

    bool read(Image& straight, double& seconds, std::string& error) override {
        if (!decodeNext(error)) return false;
        const AVFrame& frame = *decoded_.frame;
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
        straight = Image(frame.width, frame.height);
        uint8_t* planes[4] = {straight.rgba.data()};
        const int strides[4] = {frame.width * 4};
        sws_scale(scaler_.context, frame.data, frame.linesize, 0, frame.height, planes, strides);

        const int64_t timestamp = frame.best_effort_timestamp;
        if (timestamp == AV_NOPTS_VALUE) {
            seconds = decodedCount_ / rate_.perSecond();
        } else {
            if (decodedCount_ == 0) firstTimestamp_ = timestamp;
            seconds = std::max(0.0, (timestamp - firstTimestamp_) * av_q2d(timeBase_));
        }
        ++decodedCount_;
        return true;
    }

private:
    bool decodeNext(std::string& error) {
        for (;;) {
            const int received = avcodec_receive_frame(decoder_.context, decoded_.frame);
            if (received >= 0) return true;
            if (received == AVERROR_EOF) {
                error = "'" + path_ + "' ended after " + std::to_string(decodedCount_) + " frames";
                return false;
            }
            if (received != AVERROR(EAGAIN)) {
                error = "cannot decode '" + path_ + "': " + describeError(received);
                return false;
            }
            int result = 0;
            for (;;) {
                result = av_read_frame(input_.context, packet_.packet);
                if (result < 0 || packet_.packet->stream_index == stream_) break;
                av_packet_unref(packet_.packet);
            }
            // At the end of the file a null packet drains the frames the decoder still holds.
            const int sent = avcodec_send_packet(decoder_.context, result < 0 ? nullptr : packet_.packet);
            av_packet_unref(packet_.packet);
            if (sent < 0 && sent != AVERROR_EOF) {
                error = "cannot decode '" + path_ + "': " + describeError(sent);
                return false;
            }
        }
    }

    std::string path_;
    FormatInput input_;
    CodecContext decoder_;
    FramePicture decoded_;
    Packet packet_;
    Scaler scaler_;
    int stream_ = -1;
    AVRational timeBase_ = {1, 1};
    FrameRate rate_;
    int frames_ = 0;
    int decodedCount_ = 0;
    int64_t firstTimestamp_ = 0;
    int width_ = 0, height_ = 0;
};

struct EncoderChoice {
    const char* encoder;
    AVPixelFormat pixelFormat;
    const char* container;
};

EncoderChoice encoderFor(OutputFormat format) {
    switch (format) {
    case OutputFormat::H264: return {"libx264", AV_PIX_FMT_YUV420P, "mp4"};
    case OutputFormat::ProRes4444: return {"prores_ks", AV_PIX_FMT_YUVA444P10, "mov"};
    case OutputFormat::Hap: return {"hap", AV_PIX_FMT_RGBA, "mov"};  // the encoder takes RGBA only
    default: return {"hap", AV_PIX_FMT_RGBA, "mov"};
    }
}

class VideoSink : public FrameSink {
public:
    ~VideoSink() override {
        if (output_) {
            if (output_->pb) avio_closep(&output_->pb);
            avformat_free_context(output_);
        }
    }

    bool open(OutputFormat format, const std::string& path, const std::string& temporaryPath, int width, int height,
              FrameRate rate, std::string& error) {
        path_ = path;
        alpha_ = keepsAlpha(format);
        const EncoderChoice choice = encoderFor(format);
        const int multiple = choice.pixelFormat == AV_PIX_FMT_YUV420P ? 2 : (format == OutputFormat::ProRes4444 ? 1 : 4);
        if (width % multiple || height % multiple) {
            error = "cannot write '" + path + "': its codec needs a width and height divisible by " +
                    std::to_string(multiple) + ", the render is " + std::to_string(width) + "x" +
                    std::to_string(height) + " (choose another with --size)";
            return false;
        }
        const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
        if (!codec) {
            error = "cannot write '" + path + "': this FFmpeg has no " + choice.encoder + " encoder";
            return false;
        }
        int result = avformat_alloc_output_context2(&output_, nullptr, choice.container, temporaryPath.c_str());
        AVStream* stream = result >= 0 ? avformat_new_stream(output_, nullptr) : nullptr;
        encoder_.context = stream ? avcodec_alloc_context3(codec) : nullptr;
        if (!encoder_.context) {
            error = "cannot write '" + path + "': " + describeError(result < 0 ? result : AVERROR(ENOMEM));
            return false;
        }
        AVCodecContext& c = *encoder_.context;
        c.width = width;
        c.height = height;
        c.pix_fmt = choice.pixelFormat;
        c.time_base = {rate.denominator, rate.numerator};
        c.framerate = {rate.numerator, rate.denominator};
        c.thread_count = 0;
        if (choice.pixelFormat != AV_PIX_FMT_RGBA) {
            c.colorspace = AVCOL_SPC_BT709;
            c.color_primaries = AVCOL_PRI_BT709;
            c.color_trc = AVCOL_TRC_BT709;
            c.color_range = AVCOL_RANGE_MPEG;
        }
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (format == OutputFormat::H264) {
            av_opt_set(c.priv_data, "preset", "fast", 0);
            av_opt_set(c.priv_data, "crf", "18", 0);
        } else if (format == OutputFormat::ProRes4444) {
            av_opt_set(c.priv_data, "profile", "4444", 0);
            av_opt_set(c.priv_data, "vendor", "apl0", 0);
        } else {
            av_opt_set(c.priv_data, "format", format == OutputFormat::Hap ? "hap" : "hap_alpha", 0);
        }
        result = avcodec_open2(&c, codec, nullptr);
        if (result >= 0) result = avcodec_parameters_from_context(stream->codecpar, &c);
        if (result < 0) {
            error = "cannot write '" + path + "': the " + choice.encoder + " encoder refused (" +
                    describeError(result) + ")";
            return false;
        }
        stream->time_base = c.time_base;
        stream->avg_frame_rate = c.framerate;
        stream_ = stream;
        result = avio_open(&output_->pb, temporaryPath.c_str(), AVIO_FLAG_WRITE);
        if (result >= 0) result = avformat_write_header(output_, nullptr);
        if (result < 0) {
            error = "cannot write '" + path + "': " + describeError(result);
            return false;
        }
        picture_.frame->format = c.pix_fmt;
        picture_.frame->width = width;
        picture_.frame->height = height;
        result = av_frame_get_buffer(picture_.frame, 0);
        scaler_.context = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, c.pix_fmt, SWS_BICUBIC,
                                         nullptr, nullptr, nullptr);
        if (result < 0 || !scaler_.context) {
            error = "cannot write '" + path + "': no memory for its frames";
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
        return encode(picture_.frame, error);
    }

    bool finish(std::string& error) override {
        if (!encode(nullptr, error)) return false;
        const int result = av_write_trailer(output_);
        if (result < 0) return failed(result, error);
        const int closed = avio_closep(&output_->pb);
        return closed >= 0 || failed(closed, error);
    }

private:
    bool failed(int result, std::string& error) const {
        error = "cannot write '" + path_ + "': " + describeError(result);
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
};

}  // namespace

bool videoFilesSupported() { return true; }

std::unique_ptr<FrameSource> openVideoSource(const std::string& path, std::string& error) {
    quietFFmpeg();
    auto source = std::make_unique<VideoSource>();
    if (!source->open(path, error)) return nullptr;
    return source;
}

std::unique_ptr<FrameSink> openVideoSink(OutputFormat format, const std::string& path,
                                         const std::string& temporaryPath, int width, int height, FrameRate rate,
                                         std::string& error) {
    quietFFmpeg();
    auto sink = std::make_unique<VideoSink>();
    if (!sink->open(format, path, temporaryPath, width, height, rate, error)) return nullptr;
    return sink;
}

}  // namespace fx::player
