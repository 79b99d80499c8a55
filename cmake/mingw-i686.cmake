# Cross-build for 32-bit Windows (i686) with Debian's mingw-w64 compilers: the
# shipped qlume-w32.exe.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QLUME_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
