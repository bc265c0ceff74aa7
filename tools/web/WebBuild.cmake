# The browser build (emscripten). Included by the top CMakeLists.txt when the emscripten toolchain
# is in use; the libraries come from tools/web/build-deps.sh, whose output folder is
# LINKFALL_WEB_DEPS.
set(LINKFALL_WEB_DEPS "" CACHE PATH "Folder printed by tools/web/build-deps.sh")
set(LINKFALL_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page and the game go")
if(NOT EXISTS "${LINKFALL_WEB_DEPS}/.complete")
  message(FATAL_ERROR "LINKFALL_WEB_DEPS must name a finished tools/web/build-deps.sh output")
endif()

# Small and quick to build: the whole game compiles on a 2-core machine in CI.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
# The game reports faults as exceptions: the browser's own exception handling carries them.
# Coroutines hand over to each other by tail call (symmetric transfer); browsers have run wasm
# tail calls since 2023. Only those: this clang also turns ordinary calls that pass a structure
# by value into tail calls, which free the copy before the callee reads it.
add_compile_options(-fwasm-exceptions -mtail-call -fno-optimize-sibling-calls
  -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
# This libc++ has the coroutine machinery only under <experimental/coroutine>.
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/engine/web/compat")

set(ENGINE_LIBS)
foreach(lib SDL2_ttf freetype SDL2_mixer SDL2_image SDL2 re2 sqlite3)
  add_library(web_${lib} STATIC IMPORTED)
  set_target_properties(web_${lib} PROPERTIES IMPORTED_LOCATION "${LINKFALL_WEB_DEPS}/lib/lib${lib}.a")
  list(APPEND ENGINE_LIBS web_${lib})
endforeach()
set_target_properties(web_SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
  "${LINKFALL_WEB_DEPS}/include/SDL2;${LINKFALL_WEB_DEPS}/include;${LINKFALL_WEB_DEPS}/json")

# Packs the assets, exports the page bridge and copies the page files beside linkfall.js.
function(linkfall_web_package target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${LINKFALL_WEB_OUT}")
  set(pre_js "${CMAKE_SOURCE_DIR}/engine/web/pre.js")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    # SDL's audio and timers call these JavaScript helpers of emscripten's (named in a file: their
    # names begin with '$', which no shell quoting carries through CMake and ninja intact).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/tools/web/library-functions.json
    "SHELL:--pre-js ${pre_js}"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${pre_js}")
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${asset_files})
  file(GLOB_RECURSE page_files CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/web" "${CMAKE_SOURCE_DIR}/web/*")
  list(REMOVE_ITEM page_files sw.js BRIDGE.md)
  set(copied)
  foreach(file ${page_files})
    add_custom_command(OUTPUT "${LINKFALL_WEB_OUT}/${file}"
      COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/${file}" "${LINKFALL_WEB_OUT}/${file}"
      DEPENDS "${CMAKE_SOURCE_DIR}/web/${file}")
    list(APPEND copied "${LINKFALL_WEB_OUT}/${file}")
  endforeach()
  add_custom_target(web_page ALL DEPENDS ${copied})
  # The service worker goes in last, carrying a fingerprint of everything else in the build.
  if(EXISTS "${CMAKE_SOURCE_DIR}/web/sw.js")
    add_custom_target(web_worker ALL
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/web/sw.js -DOUT=${LINKFALL_WEB_OUT}
        -P ${CMAKE_SOURCE_DIR}/tools/web/stamp-worker.cmake
      DEPENDS "${CMAKE_SOURCE_DIR}/web/sw.js"
      COMMENT "Stamping the service worker")
    add_dependencies(web_worker ${target} web_page)
  endif()
endfunction()
