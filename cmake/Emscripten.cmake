# Toolchain of the web build: Debian's Emscripten (apt `emscripten`), wrapped so a plain
# `cmake -DCMAKE_TOOLCHAIN_FILE=cmake/Emscripten.cmake` works without emcmake or a shell setup.
# The build rules of the game itself (page, packed content, link flags) are in cmake/Web.cmake.

# Where emcc lives: EMSCRIPTEN_ROOT from the environment or the cache, else Debian's place.
if(NOT EMSCRIPTEN_ROOT)
  if(DEFINED ENV{EMSCRIPTEN_ROOT})
    set(EMSCRIPTEN_ROOT $ENV{EMSCRIPTEN_ROOT})
  else()
    set(EMSCRIPTEN_ROOT /usr/share/emscripten)
  endif()
endif()
set(EMSCRIPTEN_ROOT ${EMSCRIPTEN_ROOT} CACHE PATH "Emscripten's folder (holds emcc.py)")
if(NOT EXISTS ${EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  message(FATAL_ERROR "No Emscripten in ${EMSCRIPTEN_ROOT}: run scripts/install-deps.sh web")
endif()
include(${EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emcc runs its JavaScript optimiser under the system node, which finds Debian's acorn
# only through NODE_PATH. The link step is the one that needs it.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# No exceptions: nothing in the game catches one (malformed JSON comes back as a value), and
# this Emscripten's exceptions send every call that could unwind through JavaScript, which
# cost a quarter of the time to the first frame (515 against 384 ms) and 10% of the download. Release builds use -O2 with link-time optimisation: -Oz saves
# about a fifth of the download but doubles the start-up work and the time of a frame, which
# is the worse trade on a phone.
set(CMAKE_C_FLAGS_INIT "-fno-exceptions")
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# Cache entries, since CMake appends its own -O3 to the *_INIT values.
set(CMAKE_C_FLAGS_RELEASE "-O2 -flto -DNDEBUG" CACHE STRING "Web release flags")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -flto -DNDEBUG" CACHE STRING "Web release flags")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-O2 -flto" CACHE STRING "Web release flags")
