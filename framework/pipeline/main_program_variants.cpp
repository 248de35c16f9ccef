#include "framework/pipeline/main_program_variants.h"

#include <tuple>
#include <utility>

namespace fx {

void MainProgramVariants::configure(const ProgramFlags& general, StartBuild startBuild) {
    this->general = general;
    this->startBuild = std::move(startBuild);
}

ffglex::FFGLShader& MainProgramVariants::choose(const ProgramFlags& acting, ffglex::FFGLShader& generalProgram) {
    const ProgramFlags blocks = acting & general;
    if (blocks == general || !startBuild)
        return generalProgram;
    const auto [found, isNew] =
        variants.emplace(std::piecewise_construct, std::forward_as_tuple(keyOf(blocks)), std::forward_as_tuple());
    ffglex::FFGLShader& variant = found->second;
    // A build that fails to start stays failed: the general program serves that combination.
    if (isNew && !startBuild(variant, blocks))
        return generalProgram;
    return variant.Poll() ? variant : generalProgram;
}

void MainProgramVariants::release() {
    for (auto& entry : variants)
        entry.second.FreeGLResources();
    variants.clear();
}

unsigned MainProgramVariants::keyOf(const ProgramFlags& blocks) {
    return (blocks.genericInertia ? 1u : 0u) | (blocks.make3D ? 2u : 0u) | (blocks.motionReveal ? 4u : 0u) |
           (blocks.volume3D ? 8u : 0u);
}

}  // namespace fx
