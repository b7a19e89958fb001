#!/usr/bin/env bash
# Builds the library for WebAssembly with Emscripten and puts the JavaScript package
# together (bindings/js/dist/) with the playground's worker (web/lib/):
#   bindings/js/build.sh [BUILD_DIR]        (default: build-wasm at the project's root)
# Needs Emscripten (Debian: apt-get install emscripten) and node. Debian's emscripten finds
# its JavaScript helpers (node-acorn and friends) only through NODE_PATH, so the folder
# Debian installs them in is added to it here and, for every link, by the toolchain file.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-wasm}"

command -v emcc >/dev/null 2>&1 || { echo "build.sh: emcc not found (apt-get install emscripten)" >&2; exit 1; }
command -v node >/dev/null 2>&1 || { echo "build.sh: node not found" >&2; exit 1; }
if [ -d /usr/share/nodejs/acorn ]; then
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
fi
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten-wasm32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs" --target vesk_wasm vesk_command
node "$here/tools/assemble.mjs" "$build"
