# Cross-building for 32-bit Windows with Debian's mingw-w64 (posix threads).
# The product, pt_ServiceEx.dll, is this build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(PT_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwCommon.cmake)
