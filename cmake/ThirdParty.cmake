# Header-only libraries reach every build through one staging folder of symlinks, so the web
# build never sees /usr/include (which would pull glibc headers into the wasm build).
set(TUMBLER_STAGE_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${TUMBLER_STAGE_INCLUDE})
foreach(lib glm nlohmann stb)
  if(NOT EXISTS ${TUMBLER_STAGE_INCLUDE}/${lib})
    if(EXISTS /usr/include/${lib})
      file(CREATE_LINK /usr/include/${lib} ${TUMBLER_STAGE_INCLUDE}/${lib} SYMBOLIC)
    else()
      message(FATAL_ERROR "Missing /usr/include/${lib}: run scripts/install-deps.sh")
    endif()
  endif()
endforeach()

add_library(third_party INTERFACE)
target_include_directories(third_party SYSTEM INTERFACE ${TUMBLER_STAGE_INCLUDE})
target_compile_definitions(third_party INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)
