# The page's libraries, under the names the native build finds them by, from the prefix that
# web/deps.sh fills (SQUADRUN_WEB_DEPS, set by ./squadrun web).
set(SQUADRUN_WEB_DEPS "$ENV{HOME}/.cache/squadrun/web/prefix" CACHE PATH "The web libraries' prefix (web/deps.sh)")
if(DEFINED ENV{SQUADRUN_WEB_DEPS})
    set(SQUADRUN_WEB_DEPS "$ENV{SQUADRUN_WEB_DEPS}" CACHE PATH "The web libraries' prefix (web/deps.sh)" FORCE)
endif()
if(NOT EXISTS "${SQUADRUN_WEB_DEPS}/.recipe")
    message(FATAL_ERROR "No web libraries in '${SQUADRUN_WEB_DEPS}': build the page with ./squadrun web")
endif()
# clang 14 takes the coroutine types from std::experimental (libc++ 13 has no <coroutine>) and says
# so on every coroutine; returning a handle from await_suspend needs WebAssembly tail calls.
# Only those: clang 14 also turns ordinary calls in tail position into tail calls when an argument
# is a struct passed by value, whose copy sits in the caller's stack frame that the tail call has
# already given back, so the callee may read it overwritten (a rotation read as zero, normalised
# to the identity). -fno-optimize-sibling-calls keeps the coroutines' required tail calls alone.
add_compile_options(-Wno-deprecated-experimental-coroutine -mtail-call -fno-optimize-sibling-calls)
add_link_options(-mtail-call)
set(WEB_INC "${SQUADRUN_WEB_DEPS}/include")
set(WEB_LIB "${SQUADRUN_WEB_DEPS}/lib")

function(squadrun_web_library name)
    cmake_parse_arguments(W "" "" "INCLUDES;LIBS;DEFINES;LINK" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set(libs)
    foreach(lib ${W_LIBS})
        list(APPEND libs "${WEB_LIB}/lib${lib}.a")
    endforeach()
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDES}"
                                             INTERFACE_LINK_LIBRARIES "${libs};${W_LINK}"
                                             INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

squadrun_web_library(PkgConfig::BULLET INCLUDES ${WEB_INC}/bullet LIBS BulletDynamics BulletCollision LinearMath)
squadrun_web_library(PkgConfig::SQLITE3 INCLUDES ${WEB_INC} LIBS sqlite3)
squadrun_web_library(glm::glm INCLUDES ${WEB_INC})
squadrun_web_library(nlohmann_json::nlohmann_json INCLUDES ${WEB_INC})
squadrun_web_library(CLI11::CLI11 INCLUDES ${WEB_INC})
squadrun_web_library(PkgConfig::SDL2 INCLUDES ${WEB_INC}/SDL2 LIBS SDL2)
squadrun_web_library(PkgConfig::IMGUI INCLUDES ${WEB_INC}/imgui LIBS imgui DEFINES IMGUI_IMPL_OPENGL_ES3)
squadrun_web_library(PkgConfig::STB INCLUDES ${WEB_INC}/stb LIBS stb)
squadrun_web_library(OpenGL::OpenGL)
set(IMGUI_INCLUDEDIR ${WEB_INC}/imgui)
set(IMGUI_BACKEND_SOURCES ${WEB_INC}/imgui/backends)

# The page: the executable as squadrun.js + .wasm, the content and the UI's font preloaded into
# its file system, the save folder on IndexedDB, and the page's own files beside it.
function(squadrun_web_page target)
    set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
    # The UI draws the font's Latin letters only (ImGui's default ranges): the page carries just
    # those, 19 KB of the 700 KB file, under the name the game opens.
    find_program(SQUADRUN_DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
    set(uiFont ${CMAKE_BINARY_DIR}/ui-font.ttf)
    add_custom_command(
        OUTPUT ${uiFont}
        COMMAND ${SQUADRUN_DEBIAN_PYTHON3} -m fontTools.subset ${font} --unicodes=U+0020-007E,U+00A0-00FF
                --no-hinting --output-file=${uiFont}
        DEPENDS ${font}
        COMMENT "The UI's font, Latin letters only"
        VERBATIM)
    add_custom_target(${target}_font DEPENDS ${uiFont})
    add_dependencies(${target} ${target}_font)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${uiFont})
    target_link_options(
        ${target} PRIVATE "SHELL:-s USE_WEBGL2=1" "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2"
        "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=67108864" "SHELL:-s EXIT_RUNTIME=1"
        # The game uses no WebGL extension: none is switched on at the start (a call each, 15 ms).
        "SHELL:-s GL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0"
        "SHELL:-s FORCE_FILESYSTEM=1" "-lidbfs.js" "SHELL:-s MODULARIZE=0"
        "SHELL:-s EXPORTED_FUNCTIONS=_main"
        "SHELL:-s EXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS,callMain"
        "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_functions.json"
        "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--preload-file ${uiFont}@${font}")
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    # Function names in the WebAssembly, for profiles of the page (web/profile.mjs); 10 MB more.
    option(SQUADRUN_WEB_NAMES "Keep the functions' names in the page's WebAssembly" OFF)
    if(SQUADRUN_WEB_NAMES)
        target_link_options(${target} PRIVATE --profiling-funcs)
    endif()
    # The command line, the checks and the harness run at the start, not in a frame: built for
    # size (the whole game at -Os costs the frame about 6%, so the frame's code stays at -O3).
    target_compile_options(squadrun_app PRIVATE -Os)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/content)
    # The page around it: icons drawn, the build named, files compressed and listed for web serve.
    find_program(SQUADRUN_NODE NAMES node nodejs REQUIRED)
    set(sources index.html sw.js squadrun.webmanifest sound-worklet.js)
    list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/web/page/)
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/page-files.json
        COMMAND ${SQUADRUN_NODE} ${CMAKE_SOURCE_DIR}/web/pack.mjs ${CMAKE_SOURCE_DIR}/web/page ${CMAKE_BINARY_DIR}
        DEPENDS ${target} ${sources} ${CMAKE_SOURCE_DIR}/web/pack.mjs ${CMAKE_SOURCE_DIR}/web/icons.mjs
                ${CMAKE_SOURCE_DIR}/web/serve.mjs
        COMMENT "The page: icons, service worker, compressed files"
        VERBATIM)
    add_custom_target(${target}_page ALL DEPENDS ${CMAKE_BINARY_DIR}/page-files.json)
endfunction()
