# The Windows build (cmake/toolchain-mingw-*.cmake): pt_ServiceEx.dll and the test programs
# that run under wine. Every layer below the windows, the host library and the tests of both
# come from the same sources as on Linux; the windows themselves, the workstation, PostgreSQL
# and the benchmarks are Linux's only.

# SSE2 arithmetic: results do not depend on the x87 precision that the host has set.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
# The oldest Windows whose interfaces the sources may use (Windows XP: GetModuleHandleEx).
add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501 WIN32_LEAN_AND_MEAN NOMINMAX)
# The C++ runtime, libgcc and winpthread go into each program and DLL: beside the module a
# host needs nothing but Windows' own DLLs.
add_link_options(-static)

set(PT_BENCH OFF CACHE BOOL "" FORCE)
set(PT_PLATFORM win)

# GoogleTest built for Windows from the sources that Debian's libgtest-dev ships; its own
# CMake files name the targets as find_package(GTest) does on Linux (GTest::gtest, ...).
macro(pt_googletest_from_source)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()
