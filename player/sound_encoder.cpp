/*
 * Re-encodes a sound track for the video container being written. open sets up a decoder for the
 * track's codec and an encoder, libopus for WebM and aac otherwise. It also sets up a resampler
 * from the decoder's format to the encoder's and a sample FIFO; it must succeed before add is
 * called. Each add decodes a packet, resamples into the FIFO and encodes whole encoder frames,
 * passing packets to `write`. add(nullptr) flushes everything and comes last.
 */
#include "player/sound_encoder.h"

#include "player/ffmpeg_log.h"

#include <algorithm>

namespace fx::player {

bool SoundEncoder::open(const SoundTrack& sound, Container container, AVFormatContext& output, AVStream& stream,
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
    // WebM's encoder is fed 48000 Hz, converted by the resampler; other containers keep the
    // track's rate.
    c.sample_rate = container == Container::WebM ? 48000 : decoder_.context->sample_rate;
    c.sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    if (result >= 0) result = av_channel_layout_copy(&c.ch_layout, &decoder_.context->ch_layout);
    // A layout with unspecified order is replaced by the default layout for the same channel
    // count.
    if (c.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&c.ch_layout, c.ch_layout.nb_channels);
    c.bit_rate = 192000;
    // A time base of one over the sample rate lets samplesWritten_ serve directly as each frame's
    // pts.
    c.time_base = {1, c.sample_rate};
    if (output.oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (result >= 0) result = avcodec_open2(&c, encoder, nullptr);
    if (result >= 0) result = avcodec_parameters_from_context(stream.codecpar, &c);
    if (result >= 0)
        result = swr_alloc_set_opts2(&resampler_.context, &c.ch_layout, c.sample_fmt, c.sample_rate,
                                     &decoder_.context->ch_layout, decoder_.context->sample_fmt,
                                     decoder_.context->sample_rate, 0, nullptr);
    if (result >= 0) result = swr_init(resampler_.context);
    // The FIFO starts with room for one sample and grows as samples are written; a failed
    // allocation is reported as ENOMEM.
    fifo_.fifo = result >= 0 ? av_audio_fifo_alloc(c.sample_fmt, c.ch_layout.nb_channels, 1) : nullptr;
    if (result < 0 || !fifo_.fifo) {
        error = "cannot encode the sound: " + describeError(result < 0 ? result : AVERROR(ENOMEM));
        return false;
    }
    stream.time_base = c.time_base;
    return true;
}

bool SoundEncoder::add(const AVPacket* packet, const PacketWriter& write, std::string& error) {
    int result = avcodec_send_packet(decoder_.context, packet);
    // Receives every frame the packet yields; an EAGAIN from the send still lets pending frames be
    // drained.
    while (result >= 0 || result == AVERROR(EAGAIN)) {
        result = avcodec_receive_frame(decoder_.context, decoded_.frame);
        if (result < 0) break;
        if (!convert(decoded_.frame, error)) return false;
        av_frame_unref(decoded_.frame);
        if (!encodeFull(false, write, error)) return false;
    }
    // With a packet, EAGAIN or EOF from receive means the decoder has nothing more for now; any
    // other negative result is an error.
    if (packet) return result == AVERROR(EAGAIN) || result == AVERROR_EOF || failed(result, error);
    // Flushes the resampler, the FIFO's last short frame and the encoder.
    return convert(nullptr, error) && encodeFull(true, write, error) && encode(nullptr, write, error);
}

// Always false, so callers can write "return ok || failed(result, error)".
bool SoundEncoder::failed(int result, std::string& error) const {
    error = "cannot encode the sound: " + describeError(result);
    return false;
}

bool SoundEncoder::convert(const AVFrame* frame, std::string& error) {
    const int inputSamples = frame ? frame->nb_samples : 0;
    // swr_get_out_samples bounds the output for these input samples plus any the resampler still
    // holds; with a null frame it counts what remains to flush.
    const int room = swr_get_out_samples(resampler_.context, inputSamples);
    if (room <= 0) return true;
    uint8_t** samples = nullptr;
    int result = av_samples_alloc_array_and_samples(&samples, nullptr, encoder_.context->ch_layout.nb_channels,
                                                    room, encoder_.context->sample_fmt, 0);
    if (result < 0) return failed(result, error);
    result = swr_convert(resampler_.context, samples, room,
                         frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inputSamples);
    // Only the samples swr_convert produced go into the FIFO, and the scratch buffer is freed
    // either way.
    if (result > 0) result = av_audio_fifo_write(fifo_.fifo, reinterpret_cast<void**>(samples), result);
    av_freep(&samples[0]);
    av_freep(&samples);
    return result >= 0 || failed(result, error);
}

bool SoundEncoder::encodeFull(bool last, const PacketWriter& write, std::string& error) {
    const AVCodecContext& c = *encoder_.context;
    // An encoder reporting no fixed frame size gets 1024-sample frames. With 2500 samples queued,
    // two frames of 1024 go out and 452 wait, unless `last`, which sends them as one short frame.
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

bool SoundEncoder::encode(const AVFrame* frame, const PacketWriter& write, std::string& error) {
    // A null frame starts draining, after which receive ends in AVERROR_EOF; each packet goes to
    // `write` with the encoder's time base.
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

}  // namespace fx::player
