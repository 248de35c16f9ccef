// Loads the GL entry points through GLEW, once per process, with the host's context current.
#pragma once

namespace ffgl {

// The first call tries; every later call returns that first outcome.
bool LoadGLEntryPointsOnce();

}  // namespace ffgl
