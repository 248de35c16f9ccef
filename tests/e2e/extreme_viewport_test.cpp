// Viewports no real output has, told at GL instantiation and by FF_RESIZE: tall and narrow ones
// whose field would be taller than any texture, empty ones, and sizes at the top of the integer
// range. Frames may fail; the host must get no crash, no GL error and its state back.

#include "e2e/e2e_fixture.h"
#include "player/host_contract.h"

namespace fx::e2e {
namespace {

constexpr FFGLViewportStruct kExtremeViewports[] = {
    {0, 0, 6, 2306},       {0, 0, 16, 4000},        {0, 0, 1, 65535},          {0, 0, 65535, 1},
    {0, 0, 0, 0},          {0, 0, 2924, 259559769}, {0, 0, 4294967295u, 4294967295u},
};
// One of each kind for the resize. The frames follow the host's own small viewport; the told
// one reaches only what GL initialisation prepares from it.
constexpr FFGLViewportStruct kResizeViewports[] = {
    {0, 0, 6, 2306}, {0, 0, 65535, 1}, {0, 0, 0, 0}, {0, 0, 4294967295u, 4294967295u}};

std::string describe(const FFGLViewportStruct& viewport) {
    return std::to_string(viewport.width) + "x" + std::to_string(viewport.height);
}

// The host's own framebuffer and viewport stay small, whatever viewport it tells the plug-in.
class ExtremeViewports : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        std::string error;
        framebuffer = player::HostFramebuffer::create(16, 16, error);
        ASSERT_NE(framebuffer, nullptr) << error;
        picture = upload(checker(16, 16, 2, 2));
    }

    void bindAsHost() const { framebuffer->bind(); }

    void expectHostState(const std::string& after) const {
        const player::HostContract contract(framebuffer->id(), framebuffer->viewport());
        for (const std::string& violation : contract.violations()) ADD_FAILURE() << "after " << after << ": " << violation;
    }

    bool processFrame(FFInstanceID instance, const std::string& what) const {
        bindAsHost();
        const bool done = plugin->ffgl().process(instance, {picture->description()}, framebuffer->id());
        expectHostState(what);
        return done;
    }

    std::unique_ptr<player::HostFramebuffer> framebuffer;
    std::unique_ptr<player::HostTexture> picture;
};

TEST_F(ExtremeViewports, AtInstantiation) {
    for (const FFGLViewportStruct& viewport : kExtremeViewports) {
        SCOPED_TRACE(describe(viewport));
        bindAsHost();
        const FFInstanceID instance = plugin->ffgl().instantiate(viewport);
        expectHostState("FF_INSTANTIATE_GL");
        if (instance == nullptr)
            continue;
        processFrame(instance, "FF_PROCESS_OPENGL");
        bindAsHost();
        EXPECT_TRUE(plugin->ffgl().deinstantiate(instance));
        expectHostState("FF_DEINSTANTIATE_GL");
    }
}

TEST_F(ExtremeViewports, ByResizeAndBack) {
    bindAsHost();
    const FFInstanceID instance = plugin->ffgl().instantiate(framebuffer->viewport());
    ASSERT_NE(instance, nullptr);
    for (const FFGLViewportStruct& viewport : kResizeViewports) {
        SCOPED_TRACE(describe(viewport));
        bindAsHost();
        plugin->ffgl().resize(instance, viewport);
        expectHostState("FF_RESIZE");
        processFrame(instance, "FF_PROCESS_OPENGL");
    }
    bindAsHost();
    EXPECT_TRUE(plugin->ffgl().resize(instance, framebuffer->viewport()));
    EXPECT_TRUE(processFrame(instance, "the frame after resizing back"));
    bindAsHost();
    EXPECT_TRUE(plugin->ffgl().deinstantiate(instance));
}

}  // namespace
}  // namespace fx::e2e
