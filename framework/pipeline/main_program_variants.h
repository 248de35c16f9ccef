// Leaner builds of the main program: each has only the optional blocks that act, so a frame
// pays nothing for blocks that are off (the software renderer runs every instruction of a
// program, taken or not). The general program, with every block, is the fall-back.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include "ffgl/ex/shader.h"
#include "framework/program_assembly.h"

namespace fx {

// How a main program's vertices come: the kit's full-screen quad, or the inertia tile grid.
enum class MainGeometry { Quad, Tiles };

// The two programs of a frame drawn in tiles: the same blocks, with and without the inertia.
struct TiledPrograms {
    ffglex::FFGLShader* moving;
    ffglex::FFGLShader* still;
};

class MainProgramVariants {
public:
    // Starts the build of a variant with `blocks` on `program`; false when it cannot start.
    using StartBuild =
        std::function<bool(ffglex::FFGLShader& program, const ProgramFlags& blocks, MainGeometry geometry)>;

    // `general`: the blocks of the general program. Set once, before any GL work.
    void configure(const ProgramFlags& general, StartBuild startBuild);

    // At GL initialisation: starts the builds that frames with `acting` blocks draw with, in
    // tiles while the inertia acts if `tiled`. Where the driver cannot say without waiting
    // whether a build is done, they are waited for here, and frames start no build: a
    // combination met later draws with the general program.
    void prepare(const ProgramFlags& acting, bool tiled);

    // The program for a frame in which `acting` blocks act, drawn over the full-screen quad: the
    // general one when every block it has acts, while the inertia acts in a frame drawn in
    // tiles (`tiled`), while the variant is still compiling, or if it cannot be had; else the
    // variant. The first time a combination is met its build starts where the driver compiles
    // in parallel; no frame waits for it.
    ffglex::FFGLShader& choose(const ProgramFlags& acting, ffglex::FFGLShader& generalProgram, bool tiled);

    // The tile programs for a frame in which the inertia acts with `acting` blocks; none while
    // either is compiling or cannot be had (the frame then draws the quad with choose()'s).
    std::optional<TiledPrograms> chooseTiled(const ProgramFlags& acting);

private:
    // The quad's variant for `acting`, or nullptr where choose() gives the general program.
    ffglex::FFGLShader* quadVariant(const ProgramFlags& acting, bool tiled);
    // The ready build of `blocks` for `geometry`, starting it the first time where builds may
    // start; nullptr until it is ready, and for good if it failed or may not start.
    ffglex::FFGLShader* ready(const ProgramFlags& blocks, MainGeometry geometry);
    static unsigned keyOf(const ProgramFlags& blocks, MainGeometry geometry);

    ProgramFlags general{false, false, false, false};
    StartBuild startBuild;
    bool buildsMayStart = false;  // in a frame: only where the driver compiles in parallel
    std::map<unsigned, ffglex::FFGLShader> variants;
};

}  // namespace fx
