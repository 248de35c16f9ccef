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
    if (blocks == general)
        return generalProgram;
    ffglex::FFGLShader* variant = ready(blocks, MainGeometry::Quad);
    return variant != nullptr ? *variant : generalProgram;
}

std::optional<TiledPrograms> MainProgramVariants::chooseTiled(const ProgramFlags& acting) {
    const ProgramFlags blocks = acting & general;
    if (!blocks.genericInertia)
        return std::nullopt;
    ProgramFlags stillBlocks = blocks;
    stillBlocks.genericInertia = false;
    // Both builds start on the first call, whichever finishes first.
    ffglex::FFGLShader* moving = ready(blocks, MainGeometry::Tiles);
    ffglex::FFGLShader* still = ready(stillBlocks, MainGeometry::Tiles);
    if (moving == nullptr || still == nullptr)
        return std::nullopt;
    return TiledPrograms{moving, still};
}

ffglex::FFGLShader* MainProgramVariants::ready(const ProgramFlags& blocks, MainGeometry geometry) {
    if (!startBuild)
        return nullptr;
    const auto [found, isNew] = variants.emplace(std::piecewise_construct,
                                                 std::forward_as_tuple(keyOf(blocks, geometry)), std::forward_as_tuple());
    ffglex::FFGLShader& variant = found->second;
    // A build that fails to start stays failed.
    if (isNew && !startBuild(variant, blocks, geometry))
        return nullptr;
    return variant.Poll() ? &variant : nullptr;
}

void MainProgramVariants::release() {
    for (auto& entry : variants)
        entry.second.FreeGLResources();
    variants.clear();
}

unsigned MainProgramVariants::keyOf(const ProgramFlags& blocks, MainGeometry geometry) {
    return (blocks.genericInertia ? 1u : 0u) | (blocks.make3D ? 2u : 0u) | (blocks.motionReveal ? 4u : 0u) |
           (blocks.volume3D ? 8u : 0u) | (geometry == MainGeometry::Tiles ? 16u : 0u);
}

}  // namespace fx
