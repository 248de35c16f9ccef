// The host-contract check finds each kind of state a plug-in could leave behind, and only that.
#include <GL/glew.h>

#include "gpu_gl_fixture.h"
#include "player/host_contract.h"
#include "player/host_gl.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fx::player;

namespace {

// The fixture's 32x24 host framebuffer is bound as the host's own state. One texture, vertex
// array, buffer, sampler and program are kept for the cases to bind.
class HostContractCheck : public fx::gputest::GpuTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GpuTest::SetUp());
        std::string error;
        framebuffer_ = HostFramebuffer::create(32, 24, error);
        ASSERT_NE(framebuffer_, nullptr) << error;
        framebuffer_->bind();
        glGenTextures(1, &texture_);
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &buffer_);
        glGenSamplers(1, &sampler_);
        // The program is linked without being made current, so the host state stays clean.
        program_ = linkHostProgram("#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                                   "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
        ASSERT_NE(program_, 0u);
    }
    // Only the raw GL names are deleted here. `framebuffer_` is freed by its unique_ptr.
    void TearDown() override {
        glDeleteTextures(1, &texture_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &buffer_);
        glDeleteSamplers(1, &sampler_);
        glDeleteProgram(program_);
    }
    // The contract is built from the bound host framebuffer and its viewport. Its expected
    // bindings therefore match what SetUp left.
    HostContract contract() const { return HostContract(framebuffer_->id(), framebuffer_->viewport()); }

    std::unique_ptr<HostFramebuffer> framebuffer_;
    GLuint texture_ = 0, vao_ = 0, buffer_ = 0, sampler_ = 0, program_ = 0;
};

// Each violation ends in a newline, so the count of '\n' equals the number of violations. No
// violations give an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST_F(HostContractCheck, HoldsForTheHostsOwnStateAndReadsWithoutSideEffects) {
    EXPECT_EQ(joined(contract().violations()), "");
    // An empty second report shows the first check restored whatever state it queried.
    EXPECT_EQ(joined(contract().violations()), "") << "the check itself left something behind";
}

// Each case leaves one kind of state behind and expects a report containing `expected` on exactly
// one line. It then restores the state and must report clean before the next case, or the leftover
// would add lines to later reports.
TEST_F(HostContractCheck, ReportsEachKindOfLeftoverState) {
    struct Case {
        const char* what;
        std::function<void()> leave;
        std::function<void()> restore;
        const char* expected;
    };
    // The framebuffer cases rebind to 0, and their restore lambdas rebind this id.
    const GLuint host = framebuffer_->id();
    const Case cases[] = {
        {"program", [&] { glUseProgram(program_); }, [] { glUseProgram(0); }, "GL_CURRENT_PROGRAM is"},
        {"active unit", [] { glActiveTexture(GL_TEXTURE3); }, [] { glActiveTexture(GL_TEXTURE0); },
         "GL_ACTIVE_TEXTURE is 0x84C3, expected 0x84C0"},
        {"texture on unit 5",
         [&] { glActiveTexture(GL_TEXTURE5); glBindTexture(GL_TEXTURE_2D, texture_); glActiveTexture(GL_TEXTURE0); },
         [] { glActiveTexture(GL_TEXTURE5); glBindTexture(GL_TEXTURE_2D, 0); glActiveTexture(GL_TEXTURE0); },
         "texture unit 5: GL_TEXTURE_BINDING_2D is"},
        {"sampler on unit 2", [&] { glBindSampler(2, sampler_); }, [] { glBindSampler(2, 0); },
         "texture unit 2: GL_SAMPLER_BINDING is"},
        {"vao", [&] { glBindVertexArray(vao_); }, [] { glBindVertexArray(0); }, "GL_VERTEX_ARRAY_BINDING is"},
        {"array buffer", [&] { glBindBuffer(GL_ARRAY_BUFFER, buffer_); }, [] { glBindBuffer(GL_ARRAY_BUFFER, 0); },
         "GL_ARRAY_BUFFER_BINDING is"},
        {"pixel unpack buffer", [&] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer_); },
         [] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0); }, "GL_PIXEL_UNPACK_BUFFER_BINDING is"},
        {"uniform buffer", [&] { glBindBuffer(GL_UNIFORM_BUFFER, buffer_); }, [] { glBindBuffer(GL_UNIFORM_BUFFER, 0); },
         "GL_UNIFORM_BUFFER_BINDING is"},
        {"blend", [] { glEnable(GL_BLEND); }, [] { glDisable(GL_BLEND); }, "GL_BLEND is enabled, expected disabled"},
        {"blend factors", [] { glBlendFuncSeparate(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO); }, [] { glBlendFunc(GL_ONE, GL_ZERO); },
         "GL_BLEND_SRC_RGB is 0x0302, expected 0x0001"},
        {"depth", [] { glEnable(GL_DEPTH_TEST); }, [] { glDisable(GL_DEPTH_TEST); }, "GL_DEPTH_TEST is enabled"},
        {"cull", [] { glEnable(GL_CULL_FACE); }, [] { glDisable(GL_CULL_FACE); }, "GL_CULL_FACE is enabled"},
        {"colour mask", [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); },
         [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }, "GL_COLOR_WRITEMASK"},
        {"draw framebuffer", [] { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0); },
         [host] { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, host); }, "GL_DRAW_FRAMEBUFFER_BINDING is 0, expected"},
        {"read framebuffer", [] { glBindFramebuffer(GL_READ_FRAMEBUFFER, 0); },
         [host] { glBindFramebuffer(GL_READ_FRAMEBUFFER, host); }, "GL_READ_FRAMEBUFFER_BINDING is 0"},
        {"viewport", [] { glViewport(0, 0, 16, 12); }, [] { glViewport(0, 0, 32, 24); },
         "GL_VIEWPORT is (0, 0, 16, 12), expected (0, 0, 32, 24)"},
        {"pending error", [] { glEnable(0xFFFF); }, [] {}, "GL error 0x0500 was left pending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // glEnable of an unknown capability raises a GL error, which the check must report as
        // pending.
        c.leave();
        const std::string report = joined(contract().violations());
        EXPECT_NE(report.find(c.expected), std::string::npos) << report;
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << "one fault, one line:\n" << report;
        c.restore();
        // For the pending-error case, restore does nothing. The error is no longer reported here
        // because querying it cleared the flag.
        ASSERT_EQ(joined(contract().violations()), "") << "the case was not undone";
    }
}

// The check inspects other texture units, as the unit 5 and unit 2 cases show. It must still
// return with the unit it found active, here unit 7.
TEST_F(HostContractCheck, KeepsTheActiveUnitItFound) {
    glActiveTexture(GL_TEXTURE7);
    contract().violations();
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE7);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace
