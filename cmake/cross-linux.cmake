# The body shared by the cross-building toolchain files
# (arm-linux-gnueabi.cmake for armel, arm-linux-gnueabihf.cmake for armhf,
# aarch64-linux-gnu.cmake for aarch64). Each sets QUOVIX_CROSS_ARCH, the
# name of the target (armel, armhf, aarch64), before including this, which
# reads the target's row of architectures.txt (the table the scripts read
# too): Debian's triplet for it (QUOVIX_CROSS_TRIPLET), CMake's processor
# (QUOVIX_CROSS_PROCESSOR), the user-mode emulator (QUOVIX_CROSS_QEMU) and
# the processor it emulates for the tests (QUOVIX_CROSS_CPU).
#
# By default: Debian's cross compiler for the triplet and the sysroot that
# scripts/cross_build.sh ARCH fills in build-ARCH/sysroot. For another
# toolchain (a handheld's own), set on the first configure:
#   QUOVIX_ARM_TOOLCHAIN_PREFIX  what the compiler names begin with, a full
#                                path if not on PATH, e.g.
#                                /opt/handheld/bin/arm-linux-  (then gcc, g++)
#   QUOVIX_ARM_SYSROOT           the root holding the target's usr/include,
#                                usr/lib and the SDL libraries
#   QUOVIX_ARM_FLAGS             code-generation flags for every unit, e.g.
#                                "-march=armv4t -mtune=arm920t"
#   QUOVIX_ARM_EMULATOR          the program that runs target programs here,
#                                for the tests (default: the emulator above,
#                                found on PATH, run through
#                                cmake/qemu-arm-run.sh)
# The library layout under the sysroot may be Debian's multiarch
# (usr/lib/TRIPLET) or the plain usr/lib of most other toolchains; SDL is
# found through the sysroot's pkg-config files.

file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/architectures.txt" QUOVIX_CROSS_ROW
     REGEX "^${QUOVIX_CROSS_ARCH}[ \t]")
string(REGEX REPLACE "[ \t]+" ";" QUOVIX_CROSS_ROW "${QUOVIX_CROSS_ROW}")
list(LENGTH QUOVIX_CROSS_ROW QUOVIX_CROSS_COLUMNS)
if(NOT QUOVIX_CROSS_COLUMNS EQUAL 6)
  message(FATAL_ERROR "architectures.txt has no row of six columns for ${QUOVIX_CROSS_ARCH}")
endif()
list(GET QUOVIX_CROSS_ROW 2 QUOVIX_CROSS_TRIPLET)
list(GET QUOVIX_CROSS_ROW 3 QUOVIX_CROSS_PROCESSOR)
list(GET QUOVIX_CROSS_ROW 4 QUOVIX_CROSS_QEMU)
list(GET QUOVIX_CROSS_ROW 5 QUOVIX_CROSS_CPU)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUOVIX_CROSS_PROCESSOR})

set(QUOVIX_ARM_TOOLCHAIN_PREFIX "${QUOVIX_CROSS_TRIPLET}-" CACHE STRING
    "What the cross compiler's program names begin with")
set(QUOVIX_ARM_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-${QUOVIX_CROSS_ARCH}/sysroot" CACHE PATH
    "The target's root: headers and libraries")
set(QUOVIX_ARM_FLAGS "" CACHE STRING "Code-generation flags for the target")
set(QUOVIX_ARM_EMULATOR "" CACHE FILEPATH "Runs target programs on this machine")
get_filename_component(QUOVIX_ARM_SYSROOT "${QUOVIX_ARM_SYSROOT}" ABSOLUTE)

# try_compile projects see only the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
     QUOVIX_ARM_TOOLCHAIN_PREFIX QUOVIX_ARM_SYSROOT QUOVIX_ARM_FLAGS QUOVIX_ARM_EMULATOR)

set(CMAKE_C_COMPILER "${QUOVIX_ARM_TOOLCHAIN_PREFIX}gcc")
set(CMAKE_CXX_COMPILER "${QUOVIX_ARM_TOOLCHAIN_PREFIX}g++")
set(CMAKE_SYSROOT "${QUOVIX_ARM_SYSROOT}")
# 64-bit file offsets: a 32-bit program that lists a directory on a 64-bit
# kernel (as under qemu-user) otherwise gets nothing from readdir whenever
# the filesystem hands out 64-bit directory positions. (A no-op on aarch64.)
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 ${QUOVIX_ARM_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 ${QUOVIX_ARM_FLAGS}")

set(CMAKE_FIND_ROOT_PATH "${QUOVIX_ARM_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config, reading only the target's .pc files and prefixing
# the paths they give with the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QUOVIX_ARM_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${QUOVIX_ARM_SYSROOT}/usr/lib/${QUOVIX_CROSS_TRIPLET}/pkgconfig:${QUOVIX_ARM_SYSROOT}/usr/lib/pkgconfig:${QUOVIX_ARM_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The tests (and GoogleTest's discovery of them) run under user-mode
# emulation, with the sysroot's libraries.
if(QUOVIX_ARM_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QUOVIX_ARM_EMULATOR}")
else()
  find_program(QUOVIX_QEMU_${QUOVIX_CROSS_ARCH} NAMES ${QUOVIX_CROSS_QEMU} ${QUOVIX_CROSS_QEMU}-static)
  if(QUOVIX_QEMU_${QUOVIX_CROSS_ARCH})
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${CMAKE_CURRENT_LIST_DIR}/qemu-arm-run.sh;--qemu;${QUOVIX_QEMU_${QUOVIX_CROSS_ARCH}};--cpu;${QUOVIX_CROSS_CPU};--sysroot;${QUOVIX_ARM_SYSROOT}")
  endif()
endif()
