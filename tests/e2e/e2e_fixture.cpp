/*
 * Implements the e2e host: pixel helpers, the module loaded once for the whole program, and
 * EffectInstance, which drives one plug-in instance as a host does. Each GL-touching call first
 * binds the framebuffer with the host viewport, then calls the plug-in. It then checks the host
 * contract and turns every violation and every plug-in log line into a test failure.
 * EffectTest::SetUp makes the shared context current before any of this runs.
 */
#include "e2e/e2e_fixture.h"

#include <GL/glew.h>

#include <cstdlib>

#include "player/host_contract.h"

namespace fx::e2e {

// Copies the width×height block starting at (x, y); nothing is bounds-checked, so the block must
// lie inside the image.
reference::Image crop(const reference::Image& image, int x, int y, int width, int height) {
    reference::Image part(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) part.at(column, row) = image.at(x + column, y + row);
    return part;
}

reference::Image checker(int width, int height, int columns, int rows) {
    reference::Image picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Block indices use integer division. For example, with width 16 and columns 2, x 0–7
            // give column 0 and x 8–15 give column 1. A pixel is white when its column and row
            // indices sum to an odd number.
            const bool white = (x * columns / width + y * rows / height) % 2 == 1;
            picture.at(x, y) = white ? reference::RGBA{1, 1, 1, 1} : reference::RGBA{0, 0, 0, 1};
        }
    return picture;
}

const player::ModuleHost* sharedModule(std::string& error) {
    // Static, so the reason from the single load stays available to every later caller.
    static std::string failure;
    // The lambda runs once, on the first call; later calls get the same pointer, or the same
    // nullptr and reason.
    static const player::ModuleHost* const shared = []() -> const player::ModuleHost* {
        // The effect's time follows the host's, which the tests set, not the wall clock: twin
        // instances then see the same time. Read by the module at its first frame.
        setenv("FX_DEMO_CLOCK", "1", 0);
        // Lives until the program ends: the plug-in's shared programs are keyed by this context.
        // Never destroyed: the module's own statics are gone before a static destructor of
        // this program would de-initialise it.
        return player::ModuleHost::load(FX_MODULE_PATH, failure).release();
    }();
    if (!shared) error = failure;
    return shared;
}

std::unique_ptr<EffectInstance> EffectInstance::create(const player::ModuleHost& plugin, int framebufferWidth,
                                                       int framebufferHeight, const FFGLViewportStruct& viewport) {
    std::string error;
    std::unique_ptr<player::HostFramebuffer> framebuffer =
        player::HostFramebuffer::create(framebufferWidth, framebufferHeight, error);
    if (!framebuffer) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    // The instance exists before instantiation so bindAsHost can bind its framebuffer. If the
    // plug-in refuses, id_ stays null and the destructor skips de-instantiation.
    std::unique_ptr<EffectInstance> instance(new EffectInstance(plugin, std::move(framebuffer), viewport));
    instance->bindAsHost();
    instance->id_ = plugin.ffgl().instantiate(viewport);
    // Checked even when instantiation failed, so a refusal that disturbs GL state is still
    // reported.
    instance->expectHostContract("FF_INSTANTIATE_GL");
    if (!instance->id_) {
        ADD_FAILURE() << "the plug-in refused to instantiate on a " << viewport.width << "x" << viewport.height
                      << " viewport";
        return nullptr;
    }
    return instance;
}

std::unique_ptr<EffectInstance> EffectInstance::create(const player::ModuleHost& plugin, int width, int height) {
    // The viewport covers the whole framebuffer.
    return create(plugin, width, height, {0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
}

EffectInstance::~EffectInstance() {
    // An instance the plug-in refused has no id and nothing to de-instantiate.
    if (!id_) return;
    bindAsHost();
    EXPECT_TRUE(plugin_.ffgl().deinstantiate(id_));
    expectHostContract("FF_DEINSTANTIATE_GL");
}

uint32_t EffectInstance::parameterIndex(const std::string& name) const {
    const player::ParameterDescription* parameter = plugin_.description().findParameter(name);
    if (!parameter) {
        ADD_FAILURE() << "the plug-in has no parameter \"" << name << "\"";
        // The failure is recorded here, and the caller still calls setParameter with FF_FAIL as
        // the index.
        return FF_FAIL;
    }
    return parameter->index;
}

void EffectInstance::set(const std::string& name, float value) {
    EXPECT_TRUE(plugin_.ffgl().setParameter(id_, parameterIndex(name), value)) << name << " = " << value;
}

void EffectInstance::setOption(const std::string& name, const std::string& label) {
    const player::ParameterDescription* parameter = plugin_.description().findParameter(name);
    // ASSERT_NE returns from this void function when the parameter is missing, so the loop never
    // reads through a null pointer.
    ASSERT_NE(parameter, nullptr) << "the plug-in has no parameter \"" << name << "\"";
    for (size_t element = 0; element < parameter->optionLabels.size(); ++element)
        if (parameter->optionLabels[element] == label) return set(name, parameter->optionValues[element]);
    ADD_FAILURE() << name << " has no option \"" << label << "\"";
}

void EffectInstance::setPoster(const reference::PosterParams& params) {
    set("Levels", params.levels);
    set("Hue_Shift", params.hueShift);
    set("Edges", params.edges);
    set("Saturation", params.saturation);
    set("Mix", params.mix);
}

void EffectInstance::setTime(double seconds) { EXPECT_TRUE(plugin_.ffgl().setTime(id_, seconds)); }

void EffectInstance::bindAsHost() const {
    framebuffer_->bind();
    glViewport(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y), static_cast<GLsizei>(viewport_.width),
               static_cast<GLsizei>(viewport_.height));
}

void EffectInstance::expectHostContract(const std::string& call) const {
    const player::HostContract contract(framebuffer_->id(), viewport_);
    for (const std::string& violation : contract.violations()) ADD_FAILURE() << "after " << call << ": " << violation;
    for (const std::string& message : player::HostContract::pluginMessages())
        ADD_FAILURE() << "during " << call << " the plug-in logged: " << message;
}

bool EffectInstance::process(uint32_t inputCount, FFGLTextureStruct** inputs) {
    // Cleared before binding, so pixels the plug-in leaves untouched read back as kHostClear.
    framebuffer_->clear(kHostClear.r, kHostClear.g, kHostClear.b, kHostClear.a);
    bindAsHost();
    ProcessOpenGLStruct frame = {inputCount, inputs, framebuffer_->id()};
    // Only FF_SUCCESS counts as success; the contract is checked whatever the result.
    const bool succeeded = plugin_.ffgl().call(FF_PROCESS_OPENGL, ffMixedFromPointer(&frame), id_).UIntValue == FF_SUCCESS;
    expectHostContract("FF_PROCESS_OPENGL");
    return succeeded;
}

bool EffectInstance::process(const FFGLTextureStruct& input) {
    // The local copy gives the inputs array a non-const pointer without touching the caller's
    // struct.
    FFGLTextureStruct texture = input;
    FFGLTextureStruct* inputs[] = {&texture};
    return process(1, inputs);
}

bool EffectInstance::resize(const FFGLViewportStruct& viewport) {
    // Stored before binding, so GL's viewport already matches what FF_RESIZE tells the plug-in.
    // Later contract checks and crops use the new viewport too.
    viewport_ = viewport;
    bindAsHost();
    const bool succeeded = plugin_.ffgl().resize(id_, viewport);
    expectHostContract("FF_RESIZE");
    return succeeded;
}

reference::Image EffectInstance::render(const reference::Image& picture) {
    // The texture lives until render returns, past the process call that samples it.
    const std::unique_ptr<player::HostTexture> texture = upload(picture);
    EXPECT_TRUE(process(texture->description())) << "FF_PROCESS_OPENGL failed";
    return viewportImage();
}

reference::Image EffectInstance::framebufferImage() const { return toModelImage(framebuffer_->read()); }

reference::Image EffectInstance::viewportImage() const {
    // Only the viewport is cut out of the framebuffer, so pixels outside it never enter
    // comparisons.
    return crop(framebufferImage(), static_cast<int>(viewport_.x), static_cast<int>(viewport_.y),
                static_cast<int>(viewport_.width), static_cast<int>(viewport_.height));
}

}  // namespace fx::e2e
