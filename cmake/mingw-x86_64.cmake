# Cross-build for 64-bit Windows (x86-64) with Debian's mingw-w64 compilers: a
# test build of the same source, for hosts that run no 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QLUME_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
