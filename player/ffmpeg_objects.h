// One owner for each FFmpeg object, freed with FFmpeg's own function.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace fx::player {

// Each wrapper holds one raw FFmpeg pointer and frees it in its destructor with the matching
// FFmpeg function, so it must stay the pointer's one owner.
struct FormatInput {
    AVFormatContext* context = nullptr;
    ~FormatInput() { avformat_close_input(&context); }
};
struct CodecContext {
    AVCodecContext* context = nullptr;
    ~CodecContext() { avcodec_free_context(&context); }
};
struct FramePicture {
    // The frame and the packet are allocated when the wrapper is built; the other wrappers start
    // null and are filled by the code that opens them.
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
        // av_audio_fifo_free is only called on a set pointer.
        if (fifo) av_audio_fifo_free(fifo);
    }
};

}  // namespace fx::player
