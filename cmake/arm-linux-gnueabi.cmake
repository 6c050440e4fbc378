# Cross-building Quovix for 32-bit ARM Linux, soft float (Debian's armel:
# ARMv5TE, the handheld's kind of processor).
#
#   cmake -S . -B build-armel/handheld -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
#         -DQUOVIX_HANDHELD=ON
#
# The variables that point it at another toolchain are described in
# cmake/cross-linux.cmake, which this file shares with the other targets.
set(QUOVIX_CROSS_ARCH armel) # its row in architectures.txt
include("${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake")
