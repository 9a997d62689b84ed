# Cross build for 32-bit ARM handhelds (arm-linux-gnueabihf, armv7-a with
# VFPv3-D16, Debian's armhf). The sysroot is -DCROSS_SYSROOT=...;
# ARMHF_SYSROOT (a -D or in the environment) is the older name of it.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CROSS_TRIPLET arm-linux-gnueabihf)
set(CROSS_QEMU arm)
if(NOT CROSS_SYSROOT)
    if(ARMHF_SYSROOT)
        set(CROSS_SYSROOT "${ARMHF_SYSROOT}")
    elseif("$ENV{CROSS_SYSROOT}" STREQUAL "" AND NOT "$ENV{ARMHF_SYSROOT}" STREQUAL "")
        set(CROSS_SYSROOT "$ENV{ARMHF_SYSROOT}")
    endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/cross-toolchain.cmake)
