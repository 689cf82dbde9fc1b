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
# The test programs list their tests when ctest runs, under wine (scripts/wine-run), not
# while they are built.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
set(PT_PLATFORM win)

# GoogleTest built for Windows from the sources that Debian's libgtest-dev ships; its own
# CMake files name the targets as find_package(GTest) does on Linux (GTest::gtest, ...).
macro(pt_googletest_from_source)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()

# SQLite for the Windows test host, from the amalgamation that scripts/install-deps makes of
# Debian's source package (scripts/sqlite-amalgamation), under find_package(SQLite3)'s name.
file(GLOB PT_SQLITE_AMALGAMATIONS /usr/local/src/sqlite3-amalgamation-*/sqlite3.c)
if(NOT PT_SQLITE_AMALGAMATIONS)
  message(FATAL_ERROR "no SQLite amalgamation under /usr/local/src: run scripts/install-deps")
endif()
list(SORT PT_SQLITE_AMALGAMATIONS)
list(POP_BACK PT_SQLITE_AMALGAMATIONS PT_SQLITE_SOURCE)
get_filename_component(PT_SQLITE_DIR ${PT_SQLITE_SOURCE} DIRECTORY)
add_library(pt_sqlite3 STATIC ${PT_SQLITE_SOURCE})
target_include_directories(pt_sqlite3 SYSTEM PUBLIC ${PT_SQLITE_DIR})
# SQLite's own code: its warnings are not ours, and its texts are bytes, not Windows-1251.
target_compile_options(pt_sqlite3 PRIVATE -w -fexec-charset=UTF-8)
add_library(SQLite::SQLite3 ALIAS pt_sqlite3)
