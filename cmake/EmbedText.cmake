# fx_embed_texts(<target> NAMESPACE <ns> HEADER <name.h> FILES <file>...)
# Embeds each text file byte for byte as `extern const std::string_view <id>` in <ns>,
# <id> being the file name up to its first dot with other characters turned into '_'.
# The header is included as "<source dir relative to the project>/<name.h>".
set(FX_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedTextFile.cmake)

function(fx_embed_texts target)
  cmake_parse_arguments(E "" "NAMESPACE;HEADER" "FILES" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(gen_root ${PROJECT_BINARY_DIR}/generated)
  set(gen_dir ${gen_root}/${rel})
  set(decls "")
  set(sources "")
  foreach(f IN LISTS E_FILES)
    get_filename_component(abs ${f} ABSOLUTE)
    get_filename_component(name ${f} NAME)
    string(REGEX REPLACE "\\..*$" "" id "${name}")
    string(MAKE_C_IDENTIFIER "${id}" id)
    set(out ${gen_dir}/${target}_${id}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DNAME=${id} -DNS=${E_NAMESPACE}
              -DHEADER=${rel}/${E_HEADER} -P ${FX_EMBED_SCRIPT}
      DEPENDS ${abs} ${FX_EMBED_SCRIPT}
      COMMENT "Embedding ${rel}/${f}" VERBATIM)
    list(APPEND sources ${out})
    string(APPEND decls "extern const std::string_view ${id};\n")
  endforeach()
  set(header_text "// Generated from the text files of ${rel}; do not edit.\n#pragma once\n#include <string_view>\n\nnamespace ${E_NAMESPACE} {\n${decls}}\n")
  file(CONFIGURE OUTPUT ${gen_dir}/${E_HEADER} CONTENT "${header_text}" @ONLY)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${gen_root})
endfunction()

# fx_program_list(<target> LIST <file> HEADER <name.h> TEXTS <header of the texts>)
# Reads LIST (a program's name and its pieces a line; "#" starts a comment line) into
# NAMESPACE::programs::<name>(), the pieces in order: an embedded text, or "@name" as a piece
# for the C++ to fill in.
function(fx_program_list target)
  cmake_parse_arguments(P "" "LIST;HEADER;TEXTS;NAMESPACE" "" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(gen_dir ${PROJECT_BINARY_DIR}/generated/${rel})
  get_filename_component(list_file ${P_LIST} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines)
  set(decls "")
  set(defs "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(POP_FRONT words name)
    set(pieces "")
    foreach(piece IN LISTS words)
      if(piece MATCHES "^@(.+)$")
        list(APPEND pieces "{{}, \"${CMAKE_MATCH_1}\"}")
      else()
        list(APPEND pieces "{${P_NAMESPACE}::${piece}, {}}")
      endif()
    endforeach()
    list(JOIN pieces ", " pieces)
    string(APPEND decls "std::vector<ProgramPiece> ${name}();\n")
    string(APPEND defs "std::vector<ProgramPiece> ${name}() { return {${pieces}}; }\n")
  endforeach()
  file(RELATIVE_PATH list_name ${PROJECT_SOURCE_DIR} ${list_file})
  file(CONFIGURE OUTPUT ${gen_dir}/${P_HEADER} CONTENT "// Generated from ${list_name}; do not edit.
#pragma once
#include <string_view>
#include <vector>

namespace ${P_NAMESPACE} {
// One piece of a program: an embedded text, or the name of a piece the C++ fills in.
struct ProgramPiece {
    std::string_view text;
    std::string_view filled;  // the name after \"@\"; empty for an embedded text
};
namespace programs {
${decls}}
}
" @ONLY)
  get_filename_component(stem ${P_HEADER} NAME_WE)
  file(CONFIGURE OUTPUT ${gen_dir}/${stem}.cpp CONTENT "// Generated from ${list_name}; do not edit.
#include \"${rel}/${P_HEADER}\"
#include \"${rel}/${P_TEXTS}\"

namespace ${P_NAMESPACE}::programs {
${defs}}
" @ONLY)
  target_sources(${target} PRIVATE ${gen_dir}/${stem}.cpp)
endfunction()
