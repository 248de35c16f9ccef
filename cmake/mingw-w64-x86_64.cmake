# Cross-build for 64-bit Windows with Debian's MinGW-w64. The posix thread model
# is needed for std::thread and std::mutex; the win32 one lacks them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${FX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${FX_MINGW_PREFIX}-windres)

# Headers and libraries come from the MinGW sysroot only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${FX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
