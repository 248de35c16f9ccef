# GLEW for the Windows build: Debian ships no MinGW GLEW, so its generated glew.c
# is compiled into a static library. build.sh fetches the source and passes its
# unpacked folder as FX_GLEW_SOURCE_DIR.
set(FX_GLEW_SOURCE_DIR "" CACHE PATH "Unpacked GLEW source (holds src/glew.c and include/GL/glew.h)")
if(NOT EXISTS "${FX_GLEW_SOURCE_DIR}/src/glew.c" OR NOT EXISTS "${FX_GLEW_SOURCE_DIR}/include/GL/glew.h")
  message(FATAL_ERROR "FX_GLEW_SOURCE_DIR='${FX_GLEW_SOURCE_DIR}' holds no GLEW source; "
                      "run ./build.sh windows, which fetches it")
endif()

add_library(glew_static STATIC "${FX_GLEW_SOURCE_DIR}/src/glew.c")
target_compile_definitions(glew_static PUBLIC GLEW_STATIC)
# SYSTEM: GLEW's headers are not ours, so their warnings stay out of our build.
target_include_directories(glew_static SYSTEM PUBLIC "${FX_GLEW_SOURCE_DIR}/include")
target_link_libraries(glew_static PUBLIC opengl32)
# Generated third-party code: build it quietly, without the project's warning flags.
set_target_properties(glew_static PROPERTIES COMPILE_OPTIONS "-w")
