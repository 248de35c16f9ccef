// Frames of any file or stream FFmpeg decodes, at the input's frame rate over its whole time
// line: a variable-rate input's pictures repeated over its gaps, and the last one held while
// the sound goes on.
#pragma once

#include "player/ffmpeg_objects.h"
#include "player/frame_source.h"
#include "player/sound_track.h"
#include "player/video_input.h"

#include <memory>
#include <optional>
#include <string>

namespace fx::player {

class VideoDecoder : public FrameSource {
public:
    bool open(const std::string& path, const Section& section, bool withSound, std::string& error);

    std::optional<int> frameCount() const override { return frames_; }
    FrameRate rate() const override { return rate_; }
    std::vector<std::string> files() const override;
    SoundTrack* sound() override { return sound_.get(); }
    std::optional<double> length() const override { return length_; }

    bool read(Image& straight, double& seconds, std::string& error) override;

private:
    bool measure(const std::string& path, const Section& section, bool withSound, std::string& error);
    int streamFrames() const;
    bool pictureUntil(int slot, std::string& error);
    void openSound(const Section& section);
    double secondsOf(const AVFrame& frame);
    int readPacket();
    bool decodeNext(std::string& error);
    bool convert(std::string& error);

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

}  // namespace fx::player
