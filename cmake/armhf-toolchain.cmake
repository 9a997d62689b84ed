# Cross build for 32-bit ARM handhelds (arm-linux-gnueabihf, armv7-a with
# VFPv3-D16, Debian's armhf). The sysroot is -DCROSS_SYSROOT=...;
# -DARMHF_SYSROOT=... is the older name of it.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CROSS_TRIPLET arm-linux-gnueabihf)
set(CROSS_QEMU arm)
if(NOT CROSS_SYSROOT AND ARMHF_SYSROOT)
    set(CROSS_SYSROOT "${ARMHF_SYSROOT}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/cross-toolchain.cmake)
