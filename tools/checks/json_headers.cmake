# Headers declare JSON only (nlohmann/json_fwd.hpp): the whole library costs each source that includes
# it about half a second to compile. The headers listed here hold JSON values; no other header may
# include the library or one of them. Run by CTest:
# cmake -DROOT=<repo> -P json_headers.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed
    platform/core/describe.h  # TypeBuilder's templates, for the sources that define a Describe
    app/editor/json_spans.h  # spans of a scene file's JSON, with their values
    app/harness/input_script.h  # input-script steps keep their call arguments
    app/commands/run_command.h  # takes a loaded input script
)

set(problems 0)
file(GLOB_RECURSE headers "${ROOT}/src/*.h")
foreach(file ${headers})
    file(RELATIVE_PATH rel "${ROOT}/src" "${file}")
    if(rel IN_LIST allowed)
        continue()
    endif()
    file(STRINGS "${file}" includes REGEX "^#include [<\"]")
    foreach(line ${includes})
        string(REGEX REPLACE "^#include [<\"]([^>\"]+)[>\"].*" "\\1" target "${line}")
        if(target STREQUAL "nlohmann/json.hpp" OR target IN_LIST allowed)
            message("${rel}: includes ${target}; a header needs JSON only declared (nlohmann/json_fwd.hpp)")
            math(EXPR problems "${problems} + 1")
        endif()
    endforeach()
endforeach()
if(problems GREATER 0)
    message(FATAL_ERROR "${problems} header include(s) bring in the whole JSON library")
endif()
message("JSON headers: only the listed headers include the JSON library")
