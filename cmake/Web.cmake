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
    # The runtime would otherwise turn on every extension the browser has as the context is made
    # (a tenth of the time to the first frame); WebHost turns on the few the renderer may use.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    # Nor the switch-board of WebGL 1 and multi-draw extensions WebHost never asks for.
    -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0
    -lopenal
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    # WebGL 2 only: no pooled buffers for WebGL 1's uniform uploads, no errors of GLES that
    # WebGL lacks, and the browser's own text decoder; the runtime reads only the page's
    # settings listed here. Each is code the download no longer carries.
    -sGL_POOL_TEMP_BUFFERS=0
    -sGL_TRACK_ERRORS=0
    -sTEXTDECODER=2
    "-sINCOMING_MODULE_JS_API=[canvas,arguments,locateFile,instantiateWasm,setStatus,monitorRunDependencies,onAbort,print,printErr,preRun]"
    # The page reads the test hook's strings and the loading progress through these.
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    "SHELL:--post-js ${TUMBLER_WEB_PAGE_DIR}/runtime.js"
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/content@/content")
# The fonts are cut down to what the game can show: the text faces to the Latin letters (content
# and typed names) with punctuation and currency signs, the icon face to the icons the interface
# names (its table in platform/ui/UiArt.cpp), without hinting (stb_truetype does not run it): a
# sixth of the download they were. Of the layout tables only kerning stays (stb_truetype reads
# nothing else: no substitutions, no marks), and of the names only family and style. Without
# pyftsubset (Debian's fonttools) the whole fonts go in.
find_program(TUMBLER_PYFTSUBSET pyftsubset)
set(TUMBLER_TEXT_GLYPHS "U+0020-007E,U+00A0-024F,U+2000-206F,U+20A0-20CF,U+2190-21FF,U+2212,U+2215,U+221E")
file(READ ${PROJECT_SOURCE_DIR}/src/platform/ui/UiArt.cpp icon_table)
string(REGEX MATCHALL "0x[Ff][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]" icon_codes "${icon_table}")
list(REMOVE_DUPLICATES icon_codes)
list(TRANSFORM icon_codes REPLACE "^0x" "U+")
string(REPLACE ";" "," TUMBLER_ICON_GLYPHS "${icon_codes}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/ui/UiArt.cpp)
foreach(font ${TUMBLER_WEB_FONTS})
  get_filename_component(name ${font} NAME)
  set(packed ${font})
  if(TUMBLER_PYFTSUBSET)
    set(glyphs ${TUMBLER_TEXT_GLYPHS})
    if(name MATCHES "fontawesome")
      set(glyphs ${TUMBLER_ICON_GLYPHS})
    endif()
    set(cut ${CMAKE_BINARY_DIR}/fonts/${name})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fonts)
    execute_process(COMMAND ${TUMBLER_PYFTSUBSET} ${font} --unicodes=${glyphs} --layout-features=kern --name-IDs=1,2 --no-hinting
                            --output-file=${cut}
                    RESULT_VARIABLE cut_result OUTPUT_QUIET ERROR_QUIET)
    if(cut_result EQUAL 0 AND EXISTS ${cut})
      set(packed ${cut})
    else()
      message(WARNING "pyftsubset could not cut ${name}; packing the whole font")
    endif()
  endif()
  # SHELL: keeps each repeated flag with its file (CMake drops repeated options otherwise).
  list(APPEND web_link "SHELL:--preload-file ${packed}@/fonts/${name}")
  set_property(TARGET tumbler APPEND PROPERTY LINK_DEPENDS ${packed})
endforeach()
target_link_options(tumbler PRIVATE ${web_link})

# The content goes in as build/web/content, its JSON without indentation (Emscripten's python
# runs the packer). Relink when the packed files or the runtime glue change (the linker packs them).
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
find_program(TUMBLER_PYTHON NAMES python3 python REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/content.stamp
  COMMAND ${TUMBLER_PYTHON} ${TUMBLER_WEB_PAGE_DIR}/tools/pack-content.py ${PROJECT_SOURCE_DIR}/content
          ${CMAKE_BINARY_DIR}/content
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/content.stamp
  DEPENDS ${web_content} ${TUMBLER_WEB_PAGE_DIR}/tools/pack-content.py
  COMMENT "Packing the content"
  VERBATIM)
add_custom_target(web_content DEPENDS ${CMAKE_BINARY_DIR}/content.stamp)
add_dependencies(tumbler web_content)
set_property(TARGET tumbler APPEND PROPERTY LINK_DEPENDS ${TUMBLER_WEB_PAGE_DIR}/runtime.js
                                                         ${CMAKE_BINARY_DIR}/content.stamp)

# The privacy page the settings screen opens, served beside the game's page.
configure_file(${PROJECT_SOURCE_DIR}/PRIVACY.md ${CMAKE_BINARY_DIR}/PRIVACY.md COPYONLY)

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
