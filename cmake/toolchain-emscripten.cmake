# WebAssembly with Debian's emscripten package; EMSCRIPTEN_ROOT_PATH points
# elsewhere for another installation.
set(EMSCRIPTEN_ROOT_PATH "/usr/share/emscripten" CACHE PATH "The emscripten installation")
include("${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")
