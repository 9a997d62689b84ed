# The body of the cross builds for ARM handhelds on a Debian host, included
# by armhf-toolchain.cmake and aarch64-toolchain.cmake once they have set
# CROSS_TRIPLET, CROSS_QEMU and CMAKE_SYSTEM_PROCESSOR.
#
# The foreign SDL -dev packages cannot be installed beside the host's (they
# would replace them), so their contents are unpacked into a sysroot, given
# as -DCROSS_SYSROOT=... (or in the environment): `sh tools/install-deps.sh
# --cross=ARCH --root=ARCH:DIR` makes one, ci/arm.sh shows the whole recipe.
# Tests run through qemu, since a build machine usually has no binfmt
# handler for ARM; the target's libc and runtime libraries come from the
# host's multiarch folders, which --cross installs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_TRIPLET})

# The file is read again for every try_compile, where only the environment
# is passed on, so the value is handed on through it.
if(NOT CROSS_SYSROOT)
    set(CROSS_SYSROOT "$ENV{CROSS_SYSROOT}")
endif()
set(CROSS_SYSROOT "${CROSS_SYSROOT}" CACHE PATH "dpkg -x of the target's SDL packages")
set(ENV{CROSS_SYSROOT} "${CROSS_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH ${CROSS_SYSROOT} /usr/${CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must read the sysroot's .pc files, not the host's, and prefix
# the paths they give with the sysroot.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "${CROSS_SYSROOT}/usr/lib/${CROSS_TRIPLET}/pkgconfig:${CROSS_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${CROSS_SYSROOT}")

# The unpacked SDL libraries name their own dependencies (libasound,
# libpulse, ...): let the linker find them in the sysroot or the host's
# multiarch folder without linking them. libpulse's private library sits in
# a folder of its own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "")
foreach(dir ${CROSS_SYSROOT}/usr/lib/${CROSS_TRIPLET} ${CROSS_SYSROOT}/lib/${CROSS_TRIPLET}
            ${CROSS_SYSROOT}/usr/lib/${CROSS_TRIPLET}/pulseaudio
            /usr/lib/${CROSS_TRIPLET} /lib/${CROSS_TRIPLET})
    string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${dir}")
endforeach()

find_program(CROSS_EMULATOR qemu-${CROSS_QEMU}-static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR})
