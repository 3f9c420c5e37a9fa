#!/bin/sh
# Builds the reference program of the start-up measurement into build/web-minimal/ (from the
# repository's top folder): index.html, tumbler.js, tumbler.wasm and gzip copies of the last two, served
# as the game's are (web/serve.mjs serves only those names). Compare with
#   node web/bench/measure.mjs --compare build/web-minimal
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-build/web-minimal}
mkdir -p "$out"
# As cmake/Emscripten.cmake builds the game: Debian's emcc finds its acorn only through
# NODE_PATH, and no exceptions.
NODE_PATH=/usr/share/nodejs emcc -std=c++20 -O2 -fno-exceptions -Wall -Wextra \
  -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web \
  "$here/minimal.cpp" -o "$out/tumbler.js"
cp "$here/index.html" "$out/index.html"
for name in tumbler.js tumbler.wasm; do
  gzip -9 -k -f "$out/$name"
done
echo "built $out"
