# What both Windows toolchain files share: the compilers of PT_MINGW_TRIPLET, the search for
# libraries and headers only in its own tree, and the programs run under wine.
set(CMAKE_C_COMPILER ${PT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PT_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs and anything else CMake runs for this target go through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
