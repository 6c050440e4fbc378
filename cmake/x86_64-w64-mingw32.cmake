# Cross-building Quovix for 64-bit Windows with Debian's MinGW-w64 compilers
# (their posix-threads variant, whose C++ library has std::thread):
#
#   cmake -S . -B build-windows/game -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
#
# scripts/make_windows.sh builds the SDL libraries into QUOVIX_WINDOWS_PREFIX
# (by default its cache under build-windows/) and configures the game so. The
# tests run under wine (cmake/wine-run.sh), in a wine prefix of the build's
# own (BUILD/wine); QUOVIX_WINDOWS_EMULATOR names another runner.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUOVIX_WINDOWS_TRIPLET x86_64-w64-mingw32)

set(QUOVIX_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-windows/prefix" CACHE PATH
    "Where the SDL libraries for Windows are installed: bin, lib, include")
set(QUOVIX_WINDOWS_EMULATOR "" CACHE FILEPATH "Runs Windows programs on this machine")
get_filename_component(QUOVIX_WINDOWS_PREFIX "${QUOVIX_WINDOWS_PREFIX}" ABSOLUTE)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUOVIX_WINDOWS_PREFIX QUOVIX_WINDOWS_EMULATOR)

set(CMAKE_C_COMPILER ${QUOVIX_WINDOWS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUOVIX_WINDOWS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUOVIX_WINDOWS_TRIPLET}-windres)
# The C and C++ runtimes and the threads library inside each program: no
# MinGW DLL travels with the game.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${QUOVIX_WINDOWS_TRIPLET} "${QUOVIX_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config, reading only the prefix's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${QUOVIX_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

if(QUOVIX_WINDOWS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QUOVIX_WINDOWS_EMULATOR}")
else()
  find_program(QUOVIX_WINE NAMES wine wine64)
  if(QUOVIX_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;--wine;${QUOVIX_WINE};--dlls;${QUOVIX_WINDOWS_PREFIX}/bin;--prefix;${CMAKE_BINARY_DIR}/wine")
  endif()
endif()
