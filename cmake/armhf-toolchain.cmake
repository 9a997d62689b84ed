# Cross build for 32-bit ARM handhelds (arm-linux-gnueabihf) on a Debian host.
# The armhf SDL -dev packages cannot be installed beside the host's (they
# would replace them), so their contents are unpacked into ARMHF_SYSROOT;
# ci/arm.sh shows the whole recipe. Tests run through qemu, since a build
# machine usually has no binfmt handler for ARM.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# Given as -DARMHF_SYSROOT=... or in the environment. The file is read
# again for every try_compile, where only the environment is passed on, so
# the value is handed on through it.
if(NOT ARMHF_SYSROOT)
    set(ARMHF_SYSROOT "$ENV{ARMHF_SYSROOT}")
endif()
set(ARMHF_SYSROOT "${ARMHF_SYSROOT}" CACHE PATH "dpkg -x of the armhf SDL packages")
set(ENV{ARMHF_SYSROOT} "${ARMHF_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH ${ARMHF_SYSROOT} /usr/arm-linux-gnueabihf /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must read the sysroot's .pc files, not the host's, and prefix
# the paths they give with the sysroot.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "${ARMHF_SYSROOT}/usr/lib/arm-linux-gnueabihf/pkgconfig:${ARMHF_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ARMHF_SYSROOT}")

# The unpacked SDL libraries name their own dependencies (libasound,
# libpulse, ...), which only exist as runtime libraries of the armhf
# multiarch folder: let the linker find them there without linking them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${ARMHF_SYSROOT}/usr/lib/arm-linux-gnueabihf -Wl,-rpath-link,/usr/lib/arm-linux-gnueabihf -Wl,-rpath-link,/lib/arm-linux-gnueabihf")

find_program(QEMU_ARM qemu-arm-static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_ARM})
