# Cross-compiling for 32-bit Windows with Debian's mingw-w64: a compile-only check of the calling
# conventions, since 32-bit programs do not run on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORLIN_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
