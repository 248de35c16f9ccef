# Includes point one way: each folder of the plug-in includes only its own layer and those below
# it (platform <- ffgl <- framework <- effects <- module; the embedded shaders sit beside
# framework), and the host side (player, tools) sees the plug-in only through the FFGL ABI.
#   cmake -DROOT=<source folder> -P CheckIncludeLayers.cmake
cmake_minimum_required(VERSION 3.20)
set(allowed_platform platform)
set(allowed_ffgl ${allowed_platform} ffgl)
set(allowed_framework ${allowed_ffgl} shaders framework)
set(allowed_effects ${allowed_framework} effects)
set(allowed_module ${allowed_effects} module)
set(allowed_player player ffgl/abi.h)
set(allowed_tools ${allowed_player} tools)

set(faults "")
foreach(folder platform ffgl framework effects module player tools)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
      string(REGEX REPLACE "/.*$" "" top "${path}")
      if(NOT top IN_LIST allowed_${folder} AND NOT path IN_LIST allowed_${folder})
        file(RELATIVE_PATH where "${ROOT}" "${source}")
        string(APPEND faults "\n  ${where} includes ${path}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes that point up a layer or across to the other side:${faults}")
endif()
