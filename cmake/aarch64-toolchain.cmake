# Cross build for 64-bit ARM handhelds (aarch64-linux-gnu, Debian's arm64:
# the RK3326, RK3566 and H700 boards). The sysroot is -DCROSS_SYSROOT=...
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLET aarch64-linux-gnu)
set(CROSS_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-toolchain.cmake)
