# Cross-compiles dezaridu for another Debian architecture (arm64, armhf, i386...) with
# Debian's cross toolchain (package crossbuild-essential-ARCH), and runs the tests under
# qemu-user (package qemu-user), given the architecture's library root with -L: no binfmt
# registration is needed. The run-time and test libraries are the architecture's own
# multiarch packages (dpkg --add-architecture ARCH; libc6:ARCH libstdc++6:ARCH
# libgtest-dev:ARCH libvterm-dev:ARCH libncurses-dev:ARCH):
#
#   cmake -S . -B build-arm64 -G Ninja --toolchain cmake/debian-cross.cmake -DDEZARIDU_ARCH=arm64
#
# `bash scripts/test-cross ARCH` does all of it.
if(NOT DEZARIDU_ARCH)
  message(FATAL_ERROR "Name the Debian architecture to build for: -DDEZARIDU_ARCH=arm64")
endif()
# try_compile projects read this file again: they get the architecture too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEZARIDU_ARCH)

function(dezaridu_dpkg_architecture variable result)
  execute_process(COMMAND dpkg-architecture -a${DEZARIDU_ARCH} -q${variable}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT value)
    message(FATAL_ERROR "dpkg-architecture knows no architecture ${DEZARIDU_ARCH}")
  endif()
  set(${result} ${value} PARENT_SCOPE)
endfunction()
dezaridu_dpkg_architecture(DEB_HOST_GNU_TYPE gnu_type)
dezaridu_dpkg_architecture(DEB_HOST_GNU_CPU gnu_cpu)
dezaridu_dpkg_architecture(DEB_HOST_MULTIARCH multiarch)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${gnu_cpu})
set(CMAKE_C_COMPILER ${gnu_type}-gcc)
set(CMAKE_CXX_COMPILER ${gnu_type}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})

# pkg-config reads the architecture's own .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${multiarch}/pkgconfig:/usr/share/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})

# qemu-user's name for the processor: qemu-aarch64, qemu-arm, qemu-i386...
set(qemu_cpu ${gnu_cpu})
if(gnu_cpu MATCHES "^i[3-6]86$")
  set(qemu_cpu i386)
elseif(gnu_cpu MATCHES "^arm")
  set(qemu_cpu arm)
endif()
find_program(DEZARIDU_QEMU qemu-${qemu_cpu} NO_CMAKE_FIND_ROOT_PATH)
if(DEZARIDU_QEMU)
  # The library root is the system's own: multiarch puts the architecture's C library
  # (libc6:ARCH) and the test libraries where its dynamic loader looks, as on the machine
  # itself. Not the cross toolchain's /usr/TRIPLET: a program run on its C library
  # (libc6-ARCH-cross 2.36-8cross1) hangs in the child after every fork under qemu-user 7.2.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DEZARIDU_QEMU} -L /)
endif()
