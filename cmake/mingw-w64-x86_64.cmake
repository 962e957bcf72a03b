# Cross-compiles dezaridu for 64-bit Windows from Debian with mingw-w64's posix-thread
# compiler (package g++-mingw-w64-x86-64-posix), linked statically so that the program needs
# no DLL beyond Windows' own. Tests run under wine (package wine64):
#
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

# Only the cross compiler's own headers and libraries: never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run-times and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test executables run under wine: the 64-bit loader of Debian's wine64 package, else the
# `wine` launcher.
find_program(DEZARIDU_WINE NAMES wine64 wine
  PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(DEZARIDU_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DEZARIDU_WINE})
endif()
