# Building the library for WebAssembly with Emscripten (Debian's emscripten package, or any
# other installation). bindings/js/build.sh uses it:
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten-wasm32.cmake -DVESK_TESTS=OFF
# The installation is found from EMSCRIPTEN (its root folder) or from em-config on PATH.
# Debian's emscripten (3.1.6) ships its system libraries prebuilt in a frozen cache: settings
# that would need another build of them (threads, for one) fail to link there; the modules of
# bindings/js/ use none.
set(VESK_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN}")
if(NOT VESK_EMSCRIPTEN_ROOT)
  execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE VESK_EMSCRIPTEN_ROOT
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT VESK_EMSCRIPTEN_ROOT AND EXISTS /usr/share/emscripten)
  set(VESK_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
if(NOT EXISTS "${VESK_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "Emscripten not found: install it (Debian: apt-get install emscripten) or set EMSCRIPTEN")
endif()
include("${VESK_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# Debian's emscripten runs its JavaScript optimiser passes with the acorn parser of
# Debian's node-acorn packages, which node finds only through NODE_PATH: every link runs
# with that folder added.
set(VESK_NODE_MODULES_DIR /usr/share/nodejs CACHE PATH "Where the JavaScript helpers of Emscripten are installed")
if(EXISTS "${VESK_NODE_MODULES_DIR}/acorn")
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${VESK_NODE_MODULES_DIR}:$ENV{NODE_PATH}")
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${VESK_NODE_MODULES_DIR}:$ENV{NODE_PATH}")
endif()
