// Leaner builds of the main program: each has only the optional blocks that act, so a frame
// pays nothing for blocks that are off (the software renderer runs every instruction of a
// program, taken or not). The general program, with every block, is the fall-back.
#pragma once

#include <functional>
#include <map>

#include "ffgl/ex/shader.h"
#include "framework/program_assembly.h"

namespace fx {

class MainProgramVariants {
public:
    // Starts the build of a variant with `blocks` on `program`; false when it cannot start.
    using StartBuild = std::function<bool(ffglex::FFGLShader& program, const ProgramFlags& blocks)>;

    // `general`: the blocks of the general program. Set once, before any GL work.
    void configure(const ProgramFlags& general, StartBuild startBuild);

    // The program for a frame in which `acting` blocks act: the general one when every block it
    // has acts, or while that variant is still compiling, or if it failed; else the variant.
    // The first time a combination is met its build starts; where the driver compiles in
    // parallel, no frame waits for it.
    ffglex::FFGLShader& choose(const ProgramFlags& acting, ffglex::FFGLShader& generalProgram);

    // GL clean-up: every variant goes.
    void release();

private:
    static unsigned keyOf(const ProgramFlags& blocks);

    ProgramFlags general{false, false, false, false};
    StartBuild startBuild;
    std::map<unsigned, ffglex::FFGLShader> variants;
};

}  // namespace fx
