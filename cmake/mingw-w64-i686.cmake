# Cross-compiling for 32-bit Windows with Debian's mingw-w64; the programs and tests run under 32-bit
# Wine (wine32:i386).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORLIN_MINGW_TRIPLET i686-w64-mingw32)
# Doubles in SSE2 registers, as in the 64-bit build: x87's extended precision would make comparisons of
# computed doubles (the plausibility scores) come out differently from the other builds.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
