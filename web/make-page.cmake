# Writes the web build's page after each link (cmake -P, run by cmake/Web.cmake):
#   OUT_DIR/index.html   web/index.html with the sizes of tumbler.wasm and tumbler.data (for the
#                        loading bar) and a build version (so browsers fetch a new build instead
#                        of a cached one)
#   OUT_DIR/*.gz         gzip copies of the downloads; web/serve.mjs sends them to browsers that
#                        accept gzip
#   OUT_DIR/sizes.json   raw and gzip bytes of each download (the page too), and their totals
# Usage: cmake -DPAGE=web/index.html -DOUT_DIR=build/web -P web/make-page.cmake
cmake_minimum_required(VERSION 3.19)

foreach(name tumbler.js tumbler.wasm tumbler.data)
  if(NOT EXISTS ${OUT_DIR}/${name})
    message(FATAL_ERROR "make-page: ${OUT_DIR}/${name} is missing")
  endif()
endforeach()

file(SIZE ${OUT_DIR}/tumbler.wasm WASM_BYTES)
file(SIZE ${OUT_DIR}/tumbler.data DATA_BYTES)
file(MD5 ${OUT_DIR}/tumbler.wasm wasm_hash)
file(MD5 ${OUT_DIR}/tumbler.data data_hash)
file(MD5 ${OUT_DIR}/tumbler.js js_hash)
string(MD5 BUILD_VERSION "${wasm_hash}${data_hash}${js_hash}")
string(SUBSTRING ${BUILD_VERSION} 0 12 BUILD_VERSION)
configure_file(${PAGE} ${OUT_DIR}/index.html @ONLY)
# The page goes out without its comments and indentation (nothing in it is whitespace-sensitive).
file(READ ${OUT_DIR}/index.html page)
string(REGEX REPLACE "<!--[^>]*-->\n?" "" page "${page}")
string(REGEX REPLACE "\n[ \t]+" "\n" page "${page}")
string(REGEX REPLACE "\n//[^\n]*" "" page "${page}")
file(WRITE ${OUT_DIR}/index.html "${page}")

set(entries "")
set(raw_total 0)
set(gzip_total 0)
# The page counts in the download too; its gzip copy is only measured, not served.
foreach(name index.html tumbler.js tumbler.wasm tumbler.data)
  file(REMOVE ${OUT_DIR}/${name}.gz)
  file(ARCHIVE_CREATE OUTPUT ${OUT_DIR}/${name}.gz PATHS ${OUT_DIR}/${name} FORMAT raw COMPRESSION GZip
       COMPRESSION_LEVEL 9)
  file(SIZE ${OUT_DIR}/${name} raw)
  file(SIZE ${OUT_DIR}/${name}.gz gz)
  if(name STREQUAL "index.html")
    file(REMOVE ${OUT_DIR}/${name}.gz)
  endif()
  math(EXPR raw_total "${raw_total} + ${raw}")
  math(EXPR gzip_total "${gzip_total} + ${gz}")
  string(APPEND entries "  \"${name}\": {\"bytes\": ${raw}, \"gzipBytes\": ${gz}},\n")
endforeach()
file(WRITE ${OUT_DIR}/sizes.json
     "{\n${entries}  \"total\": {\"bytes\": ${raw_total}, \"gzipBytes\": ${gzip_total}},\n  \"version\": \"${BUILD_VERSION}\"\n}\n")
math(EXPR gzip_kb "${gzip_total} / 1024")
message(STATUS "web build ${BUILD_VERSION}: ${gzip_kb} KiB to download (gzip), details in sizes.json")
