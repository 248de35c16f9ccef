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
