# The browser build, with Emscripten: the game as a web page, its tests
# under node and in headless browsers.
#
# Finds the static SDL2, SDL2_image, SDL2_ttf and libspng that the superbuild
# (cmake/deps) installed under CMAKE_PREFIX_PATH, and offers
#   kestrival_web_page(TARGET [FOLDER DIR])
#                               links TARGET as the page's program: a .js, .wasm
#                               and .data (res/ preloaded as /res, where
#                               ./res/... opens) in KESTRIVAL_WEB_DIR (or DIR),
#                               beside index.html, the 32-pixel icon as
#                               favicon, the manifest with its two icons
#                               (KESTRIVAL_WEB_ICON_SIZES) and the service
#                               worker (sw.js) that keeps them all offline.
#   KESTRIVAL_WEB_PAGE_FILES    the page's files besides sw.js: what the worker
#                               keeps, and all the folder may hold
#   KESTRIVAL_WEB_DIR           ${CMAKE_BINARY_DIR}/web, the folder to serve
#   KESTRIVAL_WEB_ICON_SIZES    the sizes of the manifest's icons (192, 512),
#                               which an installed page is shown at
#   KESTRIVAL_WEB_PAGE_LIMIT    the most bytes the page's four files (index.html,
#                               kestrival.js, .wasm, .data) may take under
#                               gzip -9 together; the web.page_weight test holds
#                               the page to it

include_guard(GLOBAL)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# Static installs export only the -static targets. The game calls nothing
# of SDL2_image (libspng decodes its pictures): only the tests that read
# pictures with it link it.
set(KESTRIVAL_SDL_LIBS SDL2_ttf::SDL2_ttf-static SDL2::SDL2-static)
set(KESTRIVAL_SDL_IMAGE_LIBS SDL2_image::SDL2_image-static)
# libspng through its pkg-config file, spng.pc, as on Linux: the prefix's
# is for its static library, on the prefix's zlib (scripts/build-web lets
# pkg-config see only the prefix).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
set(KESTRIVAL_PNG_LIBS PkgConfig::SPNG)

set(KESTRIVAL_PLATFORM_FOLDERS web posix)
set(KESTRIVAL_PLATFORM_SOURCES
  ${PROJECT_SOURCE_DIR}/src/platform/web/PlatformSetup.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/web/MainLoop.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/posix/FileAccess.cpp)

# The floor (bench/Floor.cmake) is built beside the game as pages of its own,
# to measure the game's page against.
set(KESTRIVAL_PROGRAMS_ARE_PAGES ON)
set(KESTRIVAL_PLATFORM_BENCH_PROGRAMS Floor)

set(KESTRIVAL_WEB_DIR "${CMAKE_BINARY_DIR}/web")
set(KESTRIVAL_WEB_ICON_SIZES 192 512)
# Just above what the page weighs now, so that growth shows: raise it only
# for something worth its download.
set(KESTRIVAL_WEB_PAGE_LIMIT 255000)
set(_kestrival_web_page "${PROJECT_SOURCE_DIR}/packaging/web/index.html")
set(_kestrival_web_stable_id "${PROJECT_SOURCE_DIR}/cmake/WebPackageId.cmake")
set(_kestrival_web_packaging "${PROJECT_SOURCE_DIR}/packaging/web")
set(_kestrival_web_manifest "${_kestrival_web_packaging}/kestrival.webmanifest")
set(_kestrival_web_worker "${_kestrival_web_packaging}/sw.js")
set(_kestrival_web_worker_script "${PROJECT_SOURCE_DIR}/cmake/WebWorker.cmake")
set(KESTRIVAL_WEB_PAGE_FILES index.html kestrival.js kestrival.wasm kestrival.data kestrival.png
    kestrival.webmanifest kestrival-192.png kestrival-512.png)

# The program is named kestrival whatever the target, as the page loads it;
# the tests' planted faults have pages of their own.
function(kestrival_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 _page "" "FOLDER" "")
  set(_dir "${KESTRIVAL_WEB_DIR}")
  if(_page_FOLDER)
    set(_dir "${_page_FOLDER}")
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${_dir}" OUTPUT_NAME kestrival)
  # res/ file by file in sorted order: given the folder, the packager takes
  # the files in the order the file system lists them, and the .data and
  # .js would differ from one build folder to the next.
  set(_preload "")
  set(_files ${KESTRIVAL_ASSET_FILES})
  list(SORT _files)
  foreach(_file IN LISTS _files)
    file(RELATIVE_PATH _name "${KESTRIVAL_ASSET_DIR}" "${_file}")
    if(NOT _name MATCHES "^\\.\\./")
      list(APPEND _preload "SHELL:--preload-file ${_file}@/res/${_name}")
    endif()
  endforeach()
  target_link_options(${target} PRIVATE
    # The page makes the instance (again, after the game has ended) and is
    # told through onExit when the program ends.
    -sMODULARIZE=1 -sEXPORT_NAME=createKestrival -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1
    # Only a browser opens the page: none of the runtime's code for node.
    -sENVIRONMENT=web -sTEXTDECODER=2
    ${_preload})
  # The packager stamps a random id on the .data in the .js (it would name
  # a browser-cached copy, which the page does not keep); the .data's own
  # checksum in its place makes the same files give the same .js.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DJS=$<TARGET_FILE_DIR:${target}>/kestrival.js"
            "-DDATA=$<TARGET_FILE_DIR:${target}>/kestrival.data" -P "${_kestrival_web_stable_id}"
    VERBATIM)
  # Then the worker, from the finished files: its release names them all.
  string(REPLACE ";" "," _kept "${KESTRIVAL_WEB_PAGE_FILES}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DDIR=${_dir}" "-DTEMPLATE=${_kestrival_web_worker}" "-DFILES=${_kept}"
            -P "${_kestrival_web_worker_script}"
    VERBATIM)
  # The .data file holds res/: link again when a picture changes; and when
  # any file of the page does, so that the worker is written again.
  kestrival_icon_files(_favicon 32)
  kestrival_icon_files(_icons ${KESTRIVAL_WEB_ICON_SIZES})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${KESTRIVAL_ASSET_FILES}
    "${_kestrival_web_page}" "${_kestrival_web_manifest}" "${_kestrival_web_worker}"
    "${_kestrival_web_worker_script}" "${_favicon}" ${_icons})
  list(GET _icons 0 _icon_192)
  list(GET _icons 1 _icon_512)
  add_custom_command(
    OUTPUT "${_dir}/index.html" "${_dir}/kestrival.png" "${_dir}/kestrival.webmanifest"
           "${_dir}/kestrival-192.png" "${_dir}/kestrival-512.png"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_kestrival_web_page}" "${_dir}/index.html"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_favicon}" "${_dir}/kestrival.png"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_kestrival_web_manifest}" "${_dir}/kestrival.webmanifest"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_icon_192}" "${_dir}/kestrival-192.png"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_icon_512}" "${_dir}/kestrival-512.png"
    DEPENDS "${_kestrival_web_page}" "${_kestrival_web_manifest}" "${_favicon}"
            ${_icons} kestrival_assets
    COMMENT "Putting the page, its manifest and its icons beside the program"
    VERBATIM)
  add_custom_target(${target}_page DEPENDS "${_dir}/index.html")
  add_dependencies(${target} ${target}_page)
endfunction()

macro(kestrival_platform_game)
  kestrival_web_page(kestrival)
endmacro()

# The tests of the browser build: under node, those that need neither other
# processes nor a display (nor the art tool, which only the native build
# makes); and the page in Chromium and Firefox (tests/web/).
set(KESTRIVAL_TEST_FOLDERS loop timing render screens field robust web)
set(KESTRIVAL_TEST_HAS_THREADS OFF) # a page has one thread
set(KESTRIVAL_TEST_BUILDS_GTEST ON)

# A test's tool that runs under node on the real file system, from the
# process's environment (the frame checker of tests/support/frames/).
function(kestrival_platform_test_tool target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/tests/web/node-environment.js")
endfunction()

# A GoogleTest program under node: the real file system, the process's
# environment (SDL_VIDEODRIVER), and the exit status of main as node's; every
# test labelled web. Tests that read the program's standard error through
# GoogleTest's descriptor capture are left out, since under node the runtime
# writes it past the descriptors: a folder lists them in
# KESTRIVAL_NOT_UNDER_NODE.
function(kestrival_platform_gtest target labels_var filter_var)
  kestrival_platform_test_tool(${target})
  set(${labels_var} LABELS web PARENT_SCOPE)
  if(KESTRIVAL_NOT_UNDER_NODE)
    list(JOIN KESTRIVAL_NOT_UNDER_NODE ":" left_out)
    set(${filter_var} TEST_FILTER "-${left_out}" PARENT_SCOPE)
  endif()
endfunction()
