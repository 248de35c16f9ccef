// ffgl-play: an FFGL 2 effect live in a window, on the moving demo, a clip, a still, a sequence,
// a stream or a camera, with every parameter at hand (see kPlayUsage).
#include "player/gl_context.h"
#include "player/host_contract.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/image_io.h"
#include "player/loaded_plugin.h"
#include "player/output_check.h"
#include "player/parameter_settings.h"
#include "player/plugin_log.h"
#include "player/pending_files.h"
#include "player/video_file.h"
#include "tools/play/input_reader.h"
#include "tools/play/live_input.h"
#include "tools/play/live_parameters.h"
#include "tools/play/osc_control.h"
#include "tools/play/parameter_panel.h"
#include "tools/play/picture_view.h"
#include "tools/play/play_options.h"
#include "tools/play/play_window.h"
#include "tools/play/recording.h"
#include "tools/preset.h"
#include "tools/progress.h"
#include "tools/render_session.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>

using namespace fx::player;
using namespace fx::tools;

namespace {

// As ffgl-render: 2 for anything found before the first frame, 1 for a failure while playing.
constexpr int kRunError = 1;
constexpr int kSetupError = 2;

// Where R records when no --record path was given.
const char* const kDefaultRecording = "ffgl-play.mp4";

void note(const std::string& message) { std::fprintf(stderr, "ffgl-play: %s\n", message.c_str()); }

int fail(const std::string& message, int code) {
    note(message);
    return code;
}

// Written by requestStop from a signal handler, hence volatile sig_atomic_t; the loop in run
// checks it on each pass, then finishes the recordings and exits with 128 plus the signal's
// number.
volatile std::sig_atomic_t stopSignal = 0;

// Restoring the default action means a second SIGINT or SIGTERM ends the process at once, without
// finishing the recordings.
extern "C" void requestStop(int signalNumber) {
    stopSignal = signalNumber;
    std::signal(signalNumber, SIG_DFL);
}

// Frames per second over the last second, the effect's own time per frame, and the same
// over the whole run after the first frame (which builds the effect's programs).
class LiveFigures {
public:
    // Keeps the time of every frame shown within the last second, so framesPerSecond is simply the
    // count left in shown_; the pruning happens only here, so while no frames come that count
    // keeps its last value.
    void frameShown(double now, double effectMilliseconds) {
        shown_.push_back(now);
        while (!shown_.empty() && shown_.front() < now - 1.0) shown_.pop_front();
        // A zero means no sample yet, so the first time is taken as it is; after that each new
        // time weighs a tenth, e.g. 10 ms then 20 ms gives 0.9 * 10 + 0.1 * 20 = 11 ms.
        effectMilliseconds_ = effectMilliseconds_ == 0.0 ? effectMilliseconds
                                                         : 0.9 * effectMilliseconds_ + 0.1 * effectMilliseconds;
        // The first frame's time is kept out of settledMilliseconds_, and its moment starts the
        // live clock that summary divides by.
        if (frames_++ == 0) firstShown_ = now;
        else settledMilliseconds_ += effectMilliseconds;
        lastShown_ = now;
    }
    void frameDropped() { ++dropped_; }
    // Time spent reading and uploading the input, and drawing the window (picture, panel, swap).
    void inputRead(double milliseconds) { inputMilliseconds_ += frames_ > 0 ? milliseconds : 0.0; }
    // inputRead adds only once a frame has been shown and windowDrawn only once two have, and
    // summary divides both totals by the frames after the first.
    void windowDrawn(double milliseconds) { windowMilliseconds_ += frames_ > 1 ? milliseconds : 0.0; }
    double framesPerSecond() const { return double(shown_.size()); }
    double effectMilliseconds() const { return effectMilliseconds_; }
    int frames() const { return frames_; }
    int dropped() const { return dropped_; }

    // "N frames; after the first: live F fps, the effect E ms a frame (G fps on its own)".
    std::string summary() const {
        char line[256];
        // Frames after the first; with fewer than one there is no settled figure, so only the
        // counts are printed.
        const int settled = frames_ - 1;
        if (settled < 1) {
            std::snprintf(line, sizeof line, "%d frames shown, %d dropped", frames_, dropped_);
            return line;
        }
        // The effect's mean over the settled frames and the span between the first and last frame
        // shown; e.g. 61 frames from 10.0 s to 11.0 s give 60 / 1.0 = 60 fps live, and a 4 ms mean
        // gives 1000 / 4 = 250 fps on its own.
        const double effect = settledMilliseconds_ / settled, seconds = lastShown_ - firstShown_;
        std::snprintf(line, sizeof line,
                      "%d frames shown, %d dropped; after the first: %.2f fps live, the effect %.2f ms a frame "
                      "(%.2f fps on its own), the input %.2f ms, the window %.2f ms",
                      frames_, dropped_, seconds > 0.0 ? settled / seconds : 0.0, effect, 1000.0 / effect,
                      inputMilliseconds_ / settled, windowMilliseconds_ / settled);
        return line;
    }

private:
    // Times of the frames shown within the last second, oldest first.
    std::deque<double> shown_;
    // effectMilliseconds_ is the smoothed figure for the status line; settledMilliseconds_ is the
    // plain sum over every frame but the first.
    double effectMilliseconds_ = 0.0, settledMilliseconds_ = 0.0, firstShown_ = 0.0, lastShown_ = 0.0;
    double inputMilliseconds_ = 0.0, windowMilliseconds_ = 0.0;
    // frames_ counts every frame shown, the first included; dropped_ counts frames read but
    // skipped to keep up.
    int frames_ = 0, dropped_ = 0;
};

// Writes `text` or a picture to `path` under a temporary name, renamed when complete.
template <typename Write>
bool writeWhole(const std::string& path, Write&& write, std::string& error) {
    PendingFiles file;
    // The callback writes to the name reserve hands back, not to `path`; only commit puts the file
    // at `path`.
    if (!write(file.reserve(path))) {
        // Any message the callback left in `error` is replaced by this one.
        error = "cannot write '" + path + "'";
        return false;
    }
    return file.commit(error);
}

// Runs the window loop: shows the input's frames at its rate through the effect, handles keys, OSC
// messages and panel clicks, and writes the recording, the stream and the screenshots. The input,
// session, parameters, window and reads are owned by runPlay and must outlive it.
class LivePlayer {
public:
    LivePlayer(const PlayOptions& options, const FFGLHost& host, LiveInput& input, RenderSession& session,
               LiveParameters& parameters, PlayWindow& window, const ReadFiles& reads, std::string renderer)
        : options_(options), host_(host), input_(input), session_(session), parameters_(parameters),
          window_(window), reads_(reads), renderer_(std::move(renderer)), panel_(window),
          paused_(options.paused), panelShown_(!options.hidePanel) {
        // Only a given --preset replaces the panel's own path, which S and L use.
        if (!options.presetPath.empty()) panel_.presetPath() = options.presetPath;
    }

    // The exit status.
    int run(double firstSeconds, std::unique_ptr<OscControl> osc) {
        osc_ = std::move(osc);
        hostSeconds_ = firstSeconds;
        std::string error;
        // startRecording reports its own failure, so only the status is returned here.
        if (!options_.recordPath.empty() && !startRecording(options_.recordPath, true)) return kSetupError;
        // The recording was set up first, so when both could take the sound videoOptions gives it
        // to the recording and the stream gets none.
        if (options_.streamOutputFormat) {
            stream_ = Recording::start(*options_.streamOutputFormat, "-", videoOptions(*options_.streamOutputFormat, true),
                                       error);
            if (!stream_) return fail(error, kSetupError);
        }
        // The sound of a recording is read from the same input: then nothing reads ahead.
        reader_ = std::make_unique<InputReader>(input_, !soundShared_);
        // Frame 0 of the schedule is due at once.
        scheduleFrom(fx::tools::steadySeconds());
        while (!window_.shouldClose() && !quit_ && !stopSignal) {
            handleRequests();
            const double now = fx::tools::steadySeconds();
            if (frameDue(now)) advance(now);
            else if (parameters_.changed() && shownFrames_ > 0 && !failed_ && (paused_ || ended_)) renderFrame();
            drawWindow();
            // Waits for events no longer than waitSeconds, which is zero when the next frame is
            // already due.
            window_.handleEvents(waitSeconds());
        }
        // Recordings are closed before the summary, so their messages come first.
        finishRecordings();
        note(summary());
        // E.g. SIGINT, number 2, exits with 130.
        if (stopSignal) return 128 + stopSignal;
        return failed_ ? kRunError : 0;
    }

private:
    // The size comes from the output framebuffer, which may have followed the window since the
    // session was made.
    VideoSinkOptions videoOptions(OutputFormat format, bool fromFirstFrame) {
        VideoSinkOptions video;
        video.width = session_.output->viewport().width;
        video.height = session_.output->viewport().height;
        video.rate = input_.rate();
        video.crf = options_.crf;
        // The sound fits only a recording of one pass through a clip from its first frame, and
        // goes to one writer (its packets are taken once).
        const bool soundFits =
            fromFirstFrame && !input_.loops() && !options_.noSound && takesSound(format) && !soundShared_;
        video.sound = soundFits ? input_.source().sound() : nullptr;
        // Once one writer has the sound, every later call gives none.
        soundShared_ = soundShared_ || video.sound;
        return video;
    }

    bool startRecording(const std::string& path, bool fromFirstFrame) {
        std::string error;
        const std::optional<OutputFormat> format = outputFormatFor(path, options_.codec, "", error);
        // An R recording passes true for overwrite; its name comes from firstFreeName in
        // toggleRecording.
        OutputCheck check(reads_, options_.overwrite || !fromFirstFrame);
        const int width = session_.output->viewport().width, height = session_.output->viewport().height;
        // The label names what asked for the recording in any message; the first failing step
        // leaves its reason in `error` and recording_ empty.
        if (format && check.check(fromFirstFrame ? "--record" : "R", path, error) &&
            checkSizeFor(*format, path, width, height, error))
            recording_ = Recording::start(*format, path, videoOptions(*format, fromFirstFrame), error);
        if (!recording_) {
            report(error);
            return false;
        }
        report("recording to " + path);
        return true;
    }

    // The recording is dropped whether or not finish succeeded.
    void stopRecording() {
        std::string error;
        if (recording_->finish(error))
            report("recorded " + std::to_string(recording_->frames()) + " frames to " + recording_->path());
        else report(error);
        recording_.reset();
    }

    // Both writers are reset, so a second call does nothing; it runs at the end of the input, on a
    // failure and when the loop ends.
    void finishRecordings() {
        if (recording_) stopRecording();
        std::string error;
        if (stream_ && !stream_->finish(error)) report(error);
        stream_.reset();
    }

    void toggleRecording() {
        if (recording_) return stopRecording();
        if (failed_) return report("the effect has stopped: nothing to record");
        // R takes a free name based on the --record path, or on ffgl-play.mp4 without one, and
        // starts from the current frame, so it never carries the sound.
        startRecording(firstFreeName(options_.recordPath.empty() ? kDefaultRecording : options_.recordPath), false);
    }

    // A message for the status line (until the next one) and the terminal.
    void report(const std::string& message) {
        message_ = message;
        note(message);
    }

    // Frame n of the schedule is due at scheduleStart_ + n / rate.
    void scheduleFrom(double now) {
        scheduleStart_ = now;
        scheduledFrames_ = 0;
    }

    // The next frame is due one frame's time from now.
    void scheduleNextFromNow() {
        // Chosen so that dueTime(scheduledFrames_) is now plus one frame: with 25 fps and
        // scheduledFrames_ 10, start = now - 9 / 25, and frame 10 is due at now + 0.04 s.
        scheduleStart_ = fx::tools::steadySeconds() - (scheduledFrames_ - 1) / input_.rate().perSecond();
    }

    // E.g. at 25 fps frame 5 is due 0.2 s after scheduleStart_.
    double dueTime(int frame) const { return scheduleStart_ + frame / input_.rate().perSecond(); }

    // Frames are shown at the input's rate; a camera gives them at its own.
    bool frameDue(double now) const {
        // After the end of the input or a failure no frame is ever due again.
        if (ended_ || failed_) return false;
        // The first frame is shown unless play starts paused; a step is shown even when paused.
        if (stepRequested_ || shownFrames_ == 0) return !paused_ || stepRequested_;
        // A camera is polled on every pass instead of by the clock.
        return !paused_ && (input_.isCamera() || now >= dueTime(scheduledFrames_));
    }

    // The longest the loop may sleep in handleEvents before it must act.
    double waitSeconds() const {
        if (window_.eventsWaiting() || stepRequested_) return 0.0;
        // Short enough that a signal or an OSC message is seen soon.
        const double idle = 0.1;
        if (paused_ || ended_ || failed_) return idle;
        // A camera is polled without waiting.
        if (input_.isCamera()) return 0.0;
        // E.g. a frame due in 30 ms waits 0.03 s; an overdue one waits 0; one due in 0.5 s waits
        // 0.1.
        return std::clamp(dueTime(scheduledFrames_) - fx::tools::steadySeconds(), 0.0, idle);
    }

    // Reads the next picture, renders it, counts it and checks for a screenshot and for --frames.
    void advance(double now) {
        // A step is taken once and cleared here, and it disables dropping in readNext.
        const bool stepping = std::exchange(stepRequested_, false);
        // The first picture was read to size the session and is already uploaded.
        if (shownFrames_ > 0) {
            const double start = fx::tools::steadySeconds();
            // When the input ended or changed size nothing is rendered and the schedule stays as
            // it was.
            if (!readNext(now, stepping)) return;
            figures_.inputRead((fx::tools::steadySeconds() - start) * 1000.0);
        }
        // The clock counts this frame before it is shown; dropped frames are counted inside
        // readNext.
        ++scheduledFrames_;
        renderFrame();
        ++shownFrames_;
        // Runs after the count, so screenshot numbers start at 1; renderFrame read the result back
        // for that same number.
        takeScreenshot();
        // --frames quits after that many frames shown.
        if (options_.frames && shownFrames_ >= *options_.frames) quit_ = true;
        // The clock starts again from the frame just shown after the first frame (which builds
        // the effect's programs), a step, or when it fell behind by more than a quarter of a
        // second: dropping frames keeps up with short stalls, but an input or an effect slower
        // than real time plays slower instead of dropping more and more.
        const double late = fx::tools::steadySeconds() - dueTime(scheduledFrames_);
        // E.g. at 25 fps, a next frame due 0.3 s ago restarts the schedule from now instead of
        // dropping about seven frames.
        if (shownFrames_ == 1 || stepping || late > 0.25) scheduleNextFromNow();
    }

    // A recording or a stream gets every frame (a machine slower than the input plays it
    // slower); a camera gives its frames as they come.
    bool mayDrop() const { return !options_.everyFrame && !recording_ && !stream_ && !input_.isCamera(); }

    // E.g. at 25 fps from time 0, with scheduledFrames_ 10 and now 0.47 s: frame 11 was due at
    // 0.44, so one picture is dropped; frame 12 is due at 0.48, so the next one is shown.
    bool readNext(double now, bool stepping) {
        std::string error;
        // Behind the input's clock by a frame or more: the frames in between are dropped.
        std::string notice;
        while (!stepping && mayDrop() && now >= dueTime(scheduledFrames_ + 1)) {
            // The input can also end while frames are being dropped.
            if (!reader_->next(picture_, hostSeconds_, notice, error)) return endOfInput(error);
            figures_.frameDropped();
            ++scheduledFrames_;
        }
        if (!reader_->next(picture_, hostSeconds_, notice, error)) return endOfInput(error);
        // A non-empty notice from the reader is reported with "playing it again".
        if (!notice.empty()) report(notice + "; playing it again");
        // replace fails when the picture's size differs from the first one; from then on frameDue
        // is false and the window shows the input texture.
        if (!session_.inputs[0]->replace(picture_)) {
            failed_ = true;
            report("the input changed its picture size at frame " + std::to_string(shownFrames_ + 1));
            finishRecordings();
            return false;
        }
        return true;
    }

    // Always returns false, so advance renders nothing; the last picture stays unless --once ends
    // the loop.
    bool endOfInput(const std::string& why) {
        ended_ = true;
        finishRecordings();
        report(why + (options_.once ? "" : "; the last picture stays (Esc closes the window)"));
        if (options_.once) quit_ = true;
        return false;
    }

    // Renders the current input into the output framebuffer and feeds the figures and the writers;
    // it also serves re-renders while paused, which count as frames shown in the figures.
    void renderFrame() {
        std::string error;
        // Changed parameters are sent before processing, so this frame already uses them.
        if (parameters_.changed() && !parameters_.send(host_, session_.instance->id(), error)) report(error);
        const double start = fx::tools::steadySeconds();
        session_.output->clear(0, 0, 0, 0);
        const bool processed = session_.process(host_, hostSeconds_);
        // The effect's own time, not the window's: the frame is finished before the clock stops.
        glFinish();
        const double end = fx::tools::steadySeconds();
        // After a failure the recordings are closed and drawWindow shows the input instead of the
        // output.
        if (!processed) {
            failed_ = true;
            finishRecordings();
            report("the plug-in failed to process frame " + std::to_string(shownFrames_ + 1) +
                   "; the source is shown from here");
            return;
        }
        const HostContract contract(session_.output->id(), session_.output->viewport());
        // The GL state is checked after every frame, but each distinct violation is reported only
        // once.
        for (const std::string& violation : contract.violations())
            if (reportedViolations_.insert(violation).second) report("warning: GL state after processing: " + violation);
        figures_.frameShown(end, (end - start) * 1000.0);
        // The output is read back only when something needs its pixels: a writer, or a screenshot
        // of the frame about to be counted (advance adds one after this).
        if (!recording_ && !stream_ && !screenshotOf(shownFrames_ + 1)) return;
        result_ = session_.output->read();
        unpremultiply(result_);
        // A failed writer is dropped and the other one goes on.
        if (recording_ && !recording_->write(result_, error)) {
            report(error);
            recording_.reset();  // its temporary file goes with it
        }
        if (stream_ && !stream_->write(result_, error)) {
            report(error);
            stream_.reset();
        }
    }

    // The first screenshot asked for that frame number, counted from 1.
    const PlayOptions::Screenshot* screenshotOf(int frame) const {
        for (const PlayOptions::Screenshot& screenshot : options_.screenshots)
            if (screenshot.frame == frame) return &screenshot;
        return nullptr;
    }

    void takeScreenshot() {
        const PlayOptions::Screenshot* screenshot = screenshotOf(shownFrames_);
        if (!screenshot) return;
        std::string error;
        // The message set by writePng is replaced by writeWhole's own when the write fails.
        if (writeWhole(screenshot->path, [&](const std::string& path) { return writePng(path, result_, error); },
                       error))
            report("saved frame " + std::to_string(shownFrames_) + " as " + screenshot->path);
        else report(error);
    }

    void savePreset() {
        // firstFreeName picks the name, and the panel then points at the file written, so L loads
        // it back.
        const std::string path = firstFreeName(panel_.presetPath());
        std::string error;
        const std::string text = parameters_.presetText("ffgl-play");
        if (!writeWhole(path,
                        [&](const std::string& temporary) {
                            std::ofstream file(std::filesystem::u8path(temporary), std::ios::binary);
                            return static_cast<bool>(file << text << std::flush);
                        },
                        error))
            return report(error);
        panel_.presetPath() = path;
        report("saved the look as " + path);
    }

    void loadPreset(const std::string& path) {
        std::string error;
        if (parameters_.loadPreset(path, error)) report("loaded " + path);
        else report(error);
    }

    void togglePause() {
        paused_ = !paused_;
        // Resuming restarts the schedule from now; otherwise the time spent paused would make
        // every frame overdue and they would all be dropped.
        if (!paused_) scheduleFrom(fx::tools::steadySeconds());
    }

    void handleKey(int key) {
        switch (key) {
        case GLFW_KEY_SPACE: togglePause(); break;
        case GLFW_KEY_PERIOD:
            // The period key pauses and shows exactly one more frame.
            paused_ = true;
            stepRequested_ = true;
            break;
        case GLFW_KEY_TAB: panelShown_ = !panelShown_; break;
        case GLFW_KEY_S: savePreset(); break;
        case GLFW_KEY_L: loadPreset(panel_.presetPath()); break;
        case GLFW_KEY_R: toggleRecording(); break;
        case GLFW_KEY_F: window_.toggleFullScreen(); break;
        case GLFW_KEY_ESCAPE: window_.close(); break;
        default: break;
        }
    }

    // E.g. address /param/Gain with value 0.5 becomes "Gain=0.5" for parameters_.assign.
    void handleOsc(const OscMessage& message) {
        static const std::string kParam = "/param/";
        std::string error;
        if (message.address.compare(0, kParam.size(), kParam) == 0) {
            if (!parameters_.assign(message.address.substr(kParam.size()) + "=" + message.value, error))
                report("OSC " + message.address + " " + message.value + ": " + error);
        } else if (message.address == "/preset") {
            loadPreset(message.value);
        } else if (message.address == "/play") {
            // /play only resumes; when already playing it leaves the clock alone, since
            // togglePause would pause.
            if (paused_) togglePause();
        } else if (message.address == "/pause") {
            paused_ = true;
        } else if (message.address == "/step") {
            paused_ = true;
            stepRequested_ = true;
        } else {
            report("OSC " + message.address + ": unknown address (/param/<name>, /preset, /play, /pause, /step)");
        }
    }

    void handleRequests() {
        // Keys wait for the pointer events before them, so a key acts after what was clicked;
        // those typed into the panel's text field are its text, not commands.
        const std::vector<int> keys = window_.takeKeys();
        if (!panel_.typing())
            for (int key : keys) handleKey(key);
        if (osc_)
            for (const OscMessage& message : osc_->take()) handleOsc(message);
        if (options_.sizeFollowsWindow) followWindowSize();
    }

    // Replaces the output framebuffer with one of the window's framebuffer size and tells the
    // plug-in about the new viewport.
    void followWindowSize() {
        int width = 0, height = 0;
        window_.framebufferSize(width, height);
        const FFGLViewportStruct viewport = session_.output->viewport();
        // A zero size (minimised) or an unchanged one leaves the output as it is.
        if (width <= 0 || height <= 0 || (int(viewport.width) == width && int(viewport.height) == height)) return;
        std::string error;
        std::unique_ptr<HostFramebuffer> output = HostFramebuffer::create(width, height, error);
        if (!output) return report(error);
        session_.output = std::move(output);
        // The new framebuffer is bound while the plug-in is resized, and the window's default
        // framebuffer is bound again afterwards.
        session_.output->bind();
        if (!host_.resize(session_.instance->id(), session_.output->viewport()))
            report("the plug-in refused the new size " + std::to_string(width) + "x" + std::to_string(height));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // One line for the panel: live figures, output size, input name, then the flags and the last
    // message.
    std::string status() const {
        char figures[160];
        std::snprintf(figures, sizeof figures, "%.1f fps  effect %.1f ms  dropped %d  frame %d", figures_.framesPerSecond(),
                      figures_.effectMilliseconds(), figures_.dropped(), shownFrames_);
        const FFGLViewportStruct viewport = session_.output->viewport();
        std::string text = std::string(figures) + "  " + std::to_string(viewport.width) + "x" +
                           std::to_string(viewport.height) + "  " + input_.name();
        if (paused_) text += "  PAUSED";
        if (showingSource_) text += "  SOURCE";
        if (recording_) text += "  REC " + recording_->path() + " (" + std::to_string(recording_->frames()) + ")";
        if (!message_.empty()) text += "  | " + message_;
        return text;
    }

    std::string summary() const { return figures_.summary() + ", on " + renderer_; }

    void drawWindow() {
        const double start = fx::tools::steadySeconds();
        int width = 0, height = 0;
        window_.framebufferSize(width, height);
        // A minimised window is neither drawn nor swapped, and its time is not counted.
        if (width <= 0 || height <= 0) return;  // minimised
        // Holding B shows the input, unless the panel's text field has the keys.
        showingSource_ = !panel_.typing() && window_.keyHeld(GLFW_KEY_B);
        // The input is also shown after a failure and before the first frame has been rendered.
        if (showingSource_ || failed_ || shownFrames_ == 0)
            view_.showTexture(session_.inputs[0]->description(), width, height);
        else
            view_.showFramebuffer(session_.output->id(), session_.output->viewport().width,
                                  session_.output->viewport().height, width, height);
        // Clicks on the panel's save and load buttons come back as requests and act after drawing.
        const PanelRequests requests = panel_.draw(parameters_, status(), panelShown_, window_.takePointerEvent());
        if (requests.save) savePreset();
        if (requests.load) loadPreset(panel_.presetPath());
        window_.swap();
        figures_.windowDrawn((fx::tools::steadySeconds() - start) * 1000.0);
    }

    // These references are owned by runPlay.
    const PlayOptions& options_;
    const FFGLHost& host_;
    LiveInput& input_;
    RenderSession& session_;
    LiveParameters& parameters_;
    PlayWindow& window_;
    const ReadFiles& reads_;
    std::string renderer_;
    ParameterPanel panel_;
    PictureView view_;
    std::unique_ptr<OscControl> osc_;
    std::unique_ptr<InputReader> reader_;
    bool soundShared_ = false;
    std::unique_ptr<Recording> recording_, stream_;
    LiveFigures figures_;
    Image picture_, result_;  // the input premultiplied, the effect's picture straight
    std::set<std::string> reportedViolations_;
    std::string message_;
    // hostSeconds_ is the time handed to the effect, set by each picture read; scheduleStart_
    // anchors dueTime.
    double hostSeconds_ = 0.0, scheduleStart_ = 0.0;
    // scheduledFrames_ counts frames the clock has used up, dropped ones included; shownFrames_
    // only those rendered by advance.
    int scheduledFrames_ = 0, shownFrames_ = 0;
    bool paused_, panelShown_, stepRequested_ = false, ended_ = false, failed_ = false, quit_ = false;
    bool showingSource_ = false;
};

// Loads the effect and its settings, opens the input and reads its first picture, chooses the
// size, checks every output path, then opens the window and OSC and hands over to LivePlayer.
int runPlay(const PlayOptions& options) {
    followHostTime();
    LoadedPlugin plugin;
    std::string error;
    const std::optional<PluginDescription> description =
        openEffect(plugin, options.module, options.passTimes, error);
    if (!description) return fail(error, kSetupError);
    std::vector<ParameterSetting> settings;
    if (!gatherSettings(*description, options.presetPath, options.settings, settings, error))
        return fail(error, kSetupError);
    const std::unique_ptr<LiveInput> input = LiveInput::open(options, error);
    if (!input) return fail(error, kSetupError);
    Image first;
    double firstSeconds = 0.0;
    // The first picture sizes the session and is uploaded as its first input.
    if (!input->read(first, firstSeconds, error)) return fail(error, kSetupError);

    // A recording's format sets the size multiple before a stream's.
    const std::optional<OutputFormat> written =
        options.recordFormat ? options.recordFormat : options.streamOutputFormat;
    OutputSize size;
    const int multiple = written ? sizeMultiple(*written) : 1;
    if (!size.choose(options.width, options.height, input->source(), first, multiple, error))
        return fail(error, kSetupError);
    if (!size.stretch.empty()) note(size.stretch);
    first = size.fitted(std::move(first));
    // Later pictures are fitted to the same size, which the input texture keeps.
    input->fitInto(size);
    const int width = size.width, height = size.height;
    ReadFiles reads;
    // The input's own files go to the output checks.
    for (const std::string& file : input->source().files()) reads.add(file);
    OutputCheck check(reads, options.overwrite);
    if ((options.recordFormat && !checkSizeFor(*options.recordFormat, options.recordPath, width, height, error)) ||
        (options.streamOutputFormat && !checkSizeFor(*options.streamOutputFormat, "-", width, height, error)) ||
        (!options.recordPath.empty() && !check.check("--record", options.recordPath, error)))
        return fail(error, kSetupError);
    for (const PlayOptions::Screenshot& screenshot : options.screenshots)
        if (!check.check("--screenshot-after", screenshot.path, error)) return fail(error, kSetupError);

    // The window is opened only after every check passed, and its GL context is current for what
    // follows, glGetString included.
    const std::unique_ptr<PlayWindow> window = PlayWindow::open(width, height, options.monitor, options.fullScreen, error);
    if (!window) return fail(error, kSetupError);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::unique_ptr<OscControl> osc;
    if (options.oscPort) {
        // PlayWindow::wake lets an arriving message end the window's wait for events.
        osc = OscControl::listen(*options.oscPort, PlayWindow::wake, error);
        if (!osc) return fail(error, kSetupError);
        note("OSC on UDP port " + std::to_string(*options.oscPort));
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // A player that closes the pipe ends the stream with a message, not a silent death.
    if (!options.output.empty()) std::signal(SIGPIPE, SIG_IGN);
    int status = 0;
    {
        RenderSession session;
        // The session starts with no settings; sendAll then sends every setting to the instance.
        if (!session.prepare(plugin.host(), {}, {first}, width, height, error)) return fail(error, kSetupError);
        // Display names as this instance gives them, for the panel.
        const std::optional<PluginDescription> shown = plugin.host().describe(session.instance->id(), error);
        // Falls back to the loaded description when this instance cannot be described.
        LiveParameters parameters(shown ? *shown : *description, settings);
        if (!parameters.sendAll(plugin.host(), session.instance->id(), error)) return fail(error, kSetupError);
        window->setTitle("ffgl-play: " + description->name + " on " + input->name() + " (" + renderer + ")");
        note("renderer: " + renderer);
        LivePlayer player(options, plugin.host(), *input, session, parameters, *window, reads, renderer);
        status = player.run(firstSeconds, std::move(osc));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Without arguments the usage goes to standard error with the setup status.
    if (args.empty()) {
        std::fputs(kPlayUsage, stderr);
        return kSetupError;
    }
    PlayOptions options;
    std::string error;
    if (!parsePlayArguments(args, options, error)) return fail(error, kSetupError);
    // The pass times come through the plug-in's log.
    fx::player::PluginLog::process().echo(options.verbose || options.passTimes);
    showLibraryLog(options.verbose);
    // --help is handled after the log settings, and prints the usage to standard output with
    // status 0.
    if (options.help) {
        std::fputs(kPlayUsage, stdout);
        return 0;
    }
    return runPlay(options);
}
