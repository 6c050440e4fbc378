# Cross-building Quovix for 32-bit ARM Linux, hard float (Debian's armhf:
# ARMv7 with VFP), as run by the 32-bit firmwares of today's ARM handhelds.
#
#   cmake -S . -B build-armhf/desktop -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
#
# The variables that point it at another toolchain are described in
# cmake/cross-linux.cmake, which this file shares with the other targets.
set(QUOVIX_CROSS_ARCH armhf) # its row in architectures.txt
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake")
