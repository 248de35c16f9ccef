// Hosts that open and close GL contexts around the plug-in, and render on several threads, each
// with a context of its own, through the built module.
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <GL/glew.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "player/gl_context.h"
#include "player/host_contract.h"
#include "player/host_gl.h"
#include "player/module_host.h"
#include "tools/stress/gl_census.h"

namespace fx::stress {
namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 32;
// The helper fields are 480 texels wide whatever the output: a wide, low output keeps them small,
// and a thousand frames on two threads short.
constexpr int kWideWidth = 96;
constexpr int kWideHeight = 16;

const player::ModuleHost& sharedModule() {
    static std::string error;
    static const player::ModuleHost* const host = player::ModuleHost::load(FX_MODULE_PATH, error).release();
    EXPECT_NE(host, nullptr) << error;
    return *host;
}

// Opaque bands of grey and colour with a transparent corner: inked edges and a keyed subject.
player::Image stillPicture(int width, int height) {
    player::Image picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture.pixel(x, y);
            const bool clear = x < 10 && y < 8;
            p[0] = clear ? 0 : static_cast<uint8_t>(x * 5 / 2);
            p[1] = clear ? 0 : static_cast<uint8_t>(y * 7);
            p[2] = clear ? 0 : static_cast<uint8_t>((x / 12) * 60);
            p[3] = clear ? 0 : 255;
        }
    return picture;
}

// One instance with the host's framebuffer and input, on the context current when it is made;
// released there when it goes, unless abandoned with its context.
class Seat {
public:
    // Render_Scale "50%" draws through the shared target pool.
    Seat(const player::ModuleHost& host, bool halfScale, int width = kWidth, int height = kHeight)
        : ffgl_(host.ffgl()) {
        std::string error;
        framebuffer_ = player::HostFramebuffer::create(width, height, error);
        input_ = player::HostTexture::upload(stillPicture(width, height));
        framebuffer_->bind();
        id_ = ffgl_.instantiate(framebuffer_->viewport());
        if (id_ != nullptr && halfScale) ffgl_.setParameter(id_, host.description().findParameter("Render_Scale")->index, 3.0f);
    }
    ~Seat() {
        if (id_ == nullptr) return;
        framebuffer_->bind();
        ffgl_.deinstantiate(id_);
    }
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    bool made() const { return id_ != nullptr; }
    // The instance stays behind, as a host leaves it when it destroys its context first.
    FFInstanceID abandon() {
        FFInstanceID id = id_;
        id_ = nullptr;
        return id;
    }

    // One frame; false when the plug-in fails it or leaves the GL state or its log otherwise
    // than a host expects (the reasons go to `faults`).
    bool frame(double seconds, std::vector<std::string>& faults) {
        framebuffer_->clear(1.0f, 0.0f, 1.0f, 1.0f);
        framebuffer_->bind();
        ffgl_.setTime(id_, seconds);
        const bool processed = ffgl_.process(id_, {input_->description()}, framebuffer_->id());
        if (!processed) faults.push_back("a frame failed");
        const std::vector<std::string> violations =
            player::HostContract(framebuffer_->id(), framebuffer_->viewport()).violations();
        faults.insert(faults.end(), violations.begin(), violations.end());
        return processed && violations.empty();
    }
    player::Image picture() const { return framebuffer_->read(); }

private:
    const player::FFGLHost& ffgl_;
    std::unique_ptr<player::HostFramebuffer> framebuffer_;
    std::unique_ptr<player::HostTexture> input_;
    FFInstanceID id_ = nullptr;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A display change, a full-screen switch, a crash recovery: the host destroys its context with
// the instances still in it and makes a new one, often at the same address, and instantiates
// there. Nothing of the old context may reach the new one, and releasing the forsaken instances
// later deletes nothing of whichever context is current then.
TEST(HostContexts, InstancesOfADestroyedContextNeverReachTheNextOne) {
    const player::ModuleHost& host = sharedModule();
    std::vector<FFInstanceID> abandoned;
    player::Image expected[2];
    GLObjectCount firstObjects;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("context " + std::to_string(round + 1));
        std::string error;
        std::unique_ptr<player::HeadlessGLContext> context = player::HeadlessGLContext::create(error);
        ASSERT_NE(context, nullptr) << error;
        {
            Seat seats[2] = {Seat(host, false), Seat(host, true)};
            for (int s = 0; s < 2; ++s) {
                ASSERT_TRUE(seats[s].made());
                std::vector<std::string> faults;
                for (int frame = 0; frame < 2; ++frame) seats[s].frame(frame / 30.0, faults);
                EXPECT_EQ(joined(faults), "") << "instance " << s;
                if (round == 0) expected[s] = seats[s].picture();
                EXPECT_EQ(seats[s].picture().rgba, expected[s].rgba) << "instance " << s;
            }
            const GLObjectCount objects = countLiveGLObjects();
            if (round == 0) firstObjects = objects;
            EXPECT_EQ(objects, firstObjects) << objects.describe() << " against " << firstObjects.describe();
            for (Seat& seat : seats) abandoned.push_back(seat.abandon());
        }
        EXPECT_EQ(joined(player::HostContract::pluginMessages()), "");
    }

    std::string error;
    const std::unique_ptr<player::HeadlessGLContext> last = player::HeadlessGLContext::create(error);
    ASSERT_NE(last, nullptr) << error;
    std::unique_ptr<player::HostFramebuffer> hostsOwn = player::HostFramebuffer::create(kWidth, kHeight, error);
    const GLObjectCount before = countLiveGLObjects();
    for (FFInstanceID id : abandoned) EXPECT_TRUE(host.ffgl().deinstantiate(id));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(countLiveGLObjects(), before) << "releasing the forsaken instances touched this context";
    EXPECT_TRUE(glIsFramebuffer(hostsOwn->id()));
    hostsOwn.reset();
    ASSERT_TRUE(host.makeCurrent());
}

// Two outputs rendered on two threads, each with its own context: the shared tables (programs,
// pooled targets, instances, contexts) hold under both, and each picture stays what it was.
TEST(HostContexts, TwoThreadsWithTheirOwnContextsRenderAThousandFramesEach) {
    const player::ModuleHost& host = sharedModule();
    std::string error;
    std::unique_ptr<player::HeadlessGLContext> contexts[2];
    for (auto& context : contexts) {
        context = player::HeadlessGLContext::create(error);
        ASSERT_NE(context, nullptr) << error;
    }
    ASSERT_TRUE(host.makeCurrent());  // the new contexts are free for their threads

    struct Output {
        std::vector<std::string> faults;
        player::Image first, last;
    } outputs[2];
    const auto render = [&host](const player::HeadlessGLContext& context, bool halfScale, Output& output) {
        if (!context.makeCurrent()) {
            output.faults.push_back("cannot make the context current");
            return;
        }
        {
            Seat seat(host, halfScale, kWideWidth, kWideHeight);
            if (!seat.made()) {
                output.faults.push_back("the plug-in refused to instantiate");
            } else {
                for (int frame = 0; frame < 1000 && output.faults.size() < 10; ++frame) {
                    seat.frame(frame / 30.0, output.faults);
                    if (frame == 0) output.first = seat.picture();
                }
                output.last = seat.picture();
            }
        }
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    };
    std::thread threads[2] = {std::thread(render, std::cref(*contexts[0]), false, std::ref(outputs[0])),
                              std::thread(render, std::cref(*contexts[1]), true, std::ref(outputs[1]))};
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t + 1));
        EXPECT_EQ(joined(outputs[t].faults), "");
        EXPECT_EQ(outputs[t].last.rgba, outputs[t].first.rgba) << "a still picture changed";
    }
    EXPECT_NE(outputs[0].first.rgba, outputs[1].first.rgba) << "the half-scale output should look softer";
    ASSERT_TRUE(host.makeCurrent());
    EXPECT_EQ(joined(player::HostContract::pluginMessages()), "");
}

}  // namespace
}  // namespace fx::stress
