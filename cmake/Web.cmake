# The web build of the game (included from src/CMakeLists.txt when building with Emscripten).
# Output, all in the build folder (build/web/ with `make web`):
#   index.html    our own page (web/index.html): full-screen portrait canvas, loading bar
#   tumbler.js    the runtime and the glue, tumbler.wasm the game
#   tumbler.data  content/ as /content and the two UI fonts as /fonts, fetched by tumbler.js
# The page is linked to a .js target: emcc's own .html output needs tools Debian lacks.

set(TUMBLER_WEB_FONTS
    /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
    /usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf
    /usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf)
foreach(font ${TUMBLER_WEB_FONTS})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Missing ${font}: run scripts/install-deps.sh web")
  endif()
endforeach()

set(TUMBLER_WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/web)
set(web_link
    -sUSE_GLFW=3
    -sMIN_WEBGL_VERSION=2
    -sMAX_WEBGL_VERSION=2
    -lopenal
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    # The page reads the test hook's strings and the loading progress through these.
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    "SHELL:--post-js ${TUMBLER_WEB_PAGE_DIR}/runtime.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content")
foreach(font ${TUMBLER_WEB_FONTS})
  get_filename_component(name ${font} NAME)
  # SHELL: keeps each repeated flag with its file (CMake drops repeated options otherwise).
  list(APPEND web_link "SHELL:--preload-file ${font}@/fonts/${name}")
endforeach()
target_link_options(tumbler PRIVATE ${web_link})

# Relink when the packed files or the runtime glue change (the linker packs them).
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set_property(TARGET tumbler APPEND PROPERTY LINK_DEPENDS ${TUMBLER_WEB_PAGE_DIR}/runtime.js ${web_content})

# The page, with the sizes of the files it downloads (for the loading bar) and a version that
# makes browsers fetch new builds instead of cached ones; made again when the game relinks or
# the page changes.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/sizes.json
  COMMAND ${CMAKE_COMMAND} -DPAGE=${TUMBLER_WEB_PAGE_DIR}/index.html -DOUT_DIR=${CMAKE_BINARY_DIR} -P
          ${TUMBLER_WEB_PAGE_DIR}/make-page.cmake
  DEPENDS tumbler ${TUMBLER_WEB_PAGE_DIR}/index.html ${TUMBLER_WEB_PAGE_DIR}/make-page.cmake
  COMMENT "Writing the web page"
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html)
