# Cross-building Quovix for 64-bit ARM Linux (Debian's arm64), as run by
# most of today's ARM handhelds.
#
#   cmake -S . -B build-aarch64/desktop -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# The variables that point it at another toolchain are described in
# cmake/cross-linux.cmake, which this file shares with the other targets.
set(QUOVIX_CROSS_ARCH aarch64) # its row in architectures.txt
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake")
