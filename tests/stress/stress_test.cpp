// The careless host and the soak through the built module, with fixed seeds.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <dlfcn.h>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "support/renderer_name.h"
#include "tools/stress/careless_host.h"
#include "tools/stress/soak.h"

namespace fx::stress {
namespace {

bool moduleIsLoaded() {
    void* handle = dlopen(FX_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Declared first so it runs before the other tests load the module for the whole process. What
// the module shares between instances lives in its static storage: a host that unloads it after
// the last instance is released must find nothing of ours left on the heap.
TEST(ModuleUnloadTest, LeavesNothingAllocated) {
    ASSERT_FALSE(moduleIsLoaded()) << "another test holds the module: run this one alone";
    {
        std::string error;
        const std::unique_ptr<player::ModuleHost> host = player::ModuleHost::load(FX_MODULE_PATH, error);
        ASSERT_NE(host, nullptr) << error;
        SoakOptions options;
        options.frames = 12;
        options.warmUpFrames = 4;
        options.residentGrowthLimit = SIZE_MAX;  // too short to settle; the heap is checked below
        const SoakReport report = soak(*host, options);
        EXPECT_TRUE(report.faults.empty()) << report.faults.summary();
    }
    EXPECT_FALSE(moduleIsLoaded());
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaks reported above";
#endif
}

// The module the stress tests share, loaded by the first of them and released when every test
// is done, before the exit handlers run: a driver may still be compiling on a thread of its own
// then, with libraries whose statics those handlers destroy.
class SharedModule : public ::testing::Environment {
public:
    static const player::ModuleHost* get(std::string& error) {
        if (!host) host = player::ModuleHost::load(FX_MODULE_PATH, error);
        return host.get();
    }
    void TearDown() override { host.reset(); }

private:
    static std::unique_ptr<player::ModuleHost> host;
};

std::unique_ptr<player::ModuleHost> SharedModule::host;
::testing::Environment* const kSharedModule = ::testing::AddGlobalTestEnvironment(new SharedModule);

class StressTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        host = SharedModule::get(error);
        ASSERT_NE(host, nullptr) << error;
        ASSERT_TRUE(host->makeCurrent());
    }

    const player::ModuleHost* host = nullptr;
};

TEST_F(StressTest, CensusSeesObjectsComeAndGo) {
    const GLObjectCount before = countLiveGLObjects();
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLObjectCount during = countLiveGLObjects();
    EXPECT_EQ(during.textures, before.textures + 1);
    EXPECT_EQ(during.framebuffers, before.framebuffers + 1);
    glDeleteTextures(1, &texture);
    glDeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ(countLiveGLObjects(), before);
}

TEST_F(StressTest, CarelessHostBreaksNothing) {
    for (const uint64_t seed : {1u, 2u, 3u}) {
        FuzzOptions options;
        options.seed = seed;
        options.calls = 1000;
        options.costlyFrames = 1;
        const FuzzReport report = fuzzCarelessly(*host, options);
        EXPECT_TRUE(report.faults.empty()) << "seed " << seed << ", " << report.faults.count() << " faults:\n"
                                           << report.faults.summary();
        EXPECT_GT(report.instancesMade, 20u) << "seed " << seed;
        EXPECT_GT(report.framesRendered, 30u) << "seed " << seed;
        std::printf("seed %llu: %llu calls, %llu instances, %llu frames rendered; GL objects %d before and %d after\n",
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(report.calls),
                    static_cast<unsigned long long>(report.instancesMade),
                    static_cast<unsigned long long>(report.framesRendered), report.before.total(), report.after.total());
    }
}

TEST_F(StressTest, SoakKeepsObjectsAndMemoryFlat) {
    SoakOptions options;
    // Zink keeps about half a MiB of its own for every program linked and deleted (driver-churn
    // shows it with no code of ours), and instances made anew link their variants again: the
    // resident memory is bounded on llvmpipe; GL objects are counted on every driver.
    if (support::selectedRendererName() != "llvmpipe") options.residentGrowthLimit = SIZE_MAX;
    const SoakReport report = soak(*host, options);
    EXPECT_TRUE(report.faults.empty()) << report.faults.count() << " faults:\n" << report.faults.summary();
    EXPECT_EQ(report.warmUpFrames, options.warmUpFrames);
    EXPECT_EQ(report.frames, options.frames);
    std::printf("%llu frames after the warm-up, %llu instances made, %llu resizes; GL objects %d -> %d, resident %zu -> %zu KiB\n",
                static_cast<unsigned long long>(report.frames), static_cast<unsigned long long>(report.instancesMade),
                static_cast<unsigned long long>(report.resizes), report.start.objects.total(),
                report.end.objects.total(), report.start.residentBytes >> 10, report.end.residentBytes >> 10);
}

}  // namespace
}  // namespace fx::stress
