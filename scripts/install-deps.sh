#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when something is missing.
# Usage: scripts/install-deps.sh [native|web|all]
set -euo pipefail
what="${1:-native}"

native=(build-essential cmake ninja-build ccache pkg-config clang-14 libclang-rt-14-dev
        libglfw3-dev libgles-dev libegl-dev libglm-dev nlohmann-json3-dev libstb-dev libopenal-dev
        libgtest-dev libgmock-dev libbenchmark-dev sox
        libnotify-dev dbus
        xvfb xauth fonts-comfortaa fonts-font-awesome)
web=(emscripten chromium fonttools)

want=("${native[@]}")
case "$what" in
  native) ;;
  web|all)
    want+=("${web[@]}")
    # Node and npm may come from elsewhere than Debian (they clash with Debian's npm then).
    command -v node >/dev/null 2>&1 || want+=(nodejs)
    command -v npm >/dev/null 2>&1 || want+=(npm)
    ;;
  *) echo "usage: $0 [native|web|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
