// Rendered frames into a video file or stream through FFmpeg's encoders, with the input's
// sound copied, or encoded where the container cannot take it.
#pragma once

#include "player/ffmpeg_objects.h"
#include "player/frame_sink.h"
#include "player/sound_encoder.h"
#include "player/sound_track.h"
#include "player/video_file.h"

#include <memory>
#include <optional>
#include <string>

namespace fx::player {

class VideoEncoder : public FrameSink {
public:
    VideoEncoder() = default;
    ~VideoEncoder() override;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Must succeed before write or finish; the file is written at temporaryPath, or to standard
    // output when the format asks for it.
    bool open(OutputFormat format, const std::string& path, const std::string& temporaryPath,
              const VideoSinkOptions& options, std::string& error);

    // straight must match the width and height given to open, since the scaler was built for them.
    bool write(const Image& straight, std::string& error) override;

    // Seconds of video written.
    double videoSeconds() const { return written_ * av_q2d(av_inv_q(encoder_.context->framerate)); }

    bool finish(std::string& error) override;

private:
    static void setEncoderOptions(VideoCodec codec, std::optional<int> crf, AVCodecContext& c);
    bool addSound(SoundTrack& sound, Container container, std::string& error);
    PacketWriter writer();
    bool writeSound(std::string& error);
    bool failed(int result, std::string& error) const;
    bool encode(const AVFrame* frame, std::string& error);

    std::string path_;
    bool alpha_ = false;
    // Owned here and freed in the destructor, along with its file if still open.
    AVFormatContext* output_ = nullptr;
    AVStream* stream_ = nullptr;
    CodecContext encoder_;
    FramePicture picture_;
    Packet packet_;
    Scaler scaler_;
    // Frames encoded so far, which is also the next frame's pts.
    int64_t written_ = 0;
    // Not owned; set by addSound when the options carry sound.
    SoundTrack* sound_ = nullptr;
    AVStream* soundStream_ = nullptr;
    // Present only when the container cannot take the sound's codec.
    std::unique_ptr<SoundEncoder> soundEncoder_;
};

}  // namespace fx::player
