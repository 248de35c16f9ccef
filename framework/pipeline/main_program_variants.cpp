#include "framework/pipeline/main_program_variants.h"

#include <tuple>
#include <utility>

namespace fx {

void MainProgramVariants::configure(const ProgramFlags& general, StartBuild startBuild) {
    this->general = general;
    this->startBuild = std::move(startBuild);
}

void MainProgramVariants::prepare(const ProgramFlags& acting, bool tiled) {
    const bool parallel = ffglex::FFGLShader::DriverCompilesInParallel();
    buildsMayStart = true;
    quadVariant(acting, tiled);
    if (tiled)
        chooseTiled(acting);
    // A driver that cannot say whether a build is done would make a frame wait to ask.
    if (!parallel)
        for (auto& entry : variants) entry.second.Finish();
    buildsMayStart = parallel;
}

ffglex::FFGLShader& MainProgramVariants::choose(const ProgramFlags& acting, ffglex::FFGLShader& generalProgram,
                                                bool tiled) {
    ffglex::FFGLShader* variant = quadVariant(acting, tiled);
    return variant != nullptr ? *variant : generalProgram;
}

ffglex::FFGLShader* MainProgramVariants::quadVariant(const ProgramFlags& acting, bool tiled) {
    const ProgramFlags blocks = acting & general;
    // The tiles draw a frame in which the inertia acts: the quad only where they fail.
    if (blocks == general || (blocks.genericInertia && tiled))
        return nullptr;
    return ready(blocks, MainGeometry::Quad);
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
    const unsigned key = keyOf(blocks, geometry);
    auto found = variants.find(key);
    if (found == variants.end()) {
        if (!startBuild || !buildsMayStart)
            return nullptr;
        found = variants.emplace(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple()).first;
        // A build that fails to start stays failed.
        if (!startBuild(found->second, blocks, geometry))
            return nullptr;
    }
    return found->second.Poll() ? &found->second : nullptr;
}

unsigned MainProgramVariants::keyOf(const ProgramFlags& blocks, MainGeometry geometry) {
    return (blocks.genericInertia ? 1u : 0u) | (blocks.make3D ? 2u : 0u) | (blocks.motionReveal ? 4u : 0u) |
           (blocks.volume3D ? 8u : 0u) | (geometry == MainGeometry::Tiles ? 16u : 0u);
}

}  // namespace fx
