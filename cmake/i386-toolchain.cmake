# Cross-builds the 32-bit x86 program with Debian's i686 compilers against
# the i386 sysroot that scripts/i386-sysroot makes from Debian's own i386
# packages. Configure with -DZWL_I386_SYSROOT=<the sysroot>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

if(NOT ZWL_I386_SYSROOT)
  message(FATAL_ERROR "ZWL_I386_SYSROOT must name the i386 sysroot (scripts/i386-sysroot prepare)")
endif()
# The compiler checks' own projects read this file again: hand them the path.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZWL_I386_SYSROOT)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# Linking goes through --sysroot too: the sysroot's libc.so and libm.so name
# absolute paths that only the sysroot resolves (without it the linker falls
# back to the static libm.a without a word).
set(CMAKE_SYSROOT "${ZWL_I386_SYSROOT}")

set(CMAKE_FIND_ROOT_PATH "${ZWL_I386_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# BOTH: the build reads the fonts it embeds from the host's font packages.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ZWL_I386_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${ZWL_I386_SYSROOT}/usr/lib/i386-linux-gnu/pkgconfig:${ZWL_I386_SYSROOT}/usr/share/pkgconfig")

# Test discovery runs each test executable: through qemu's user mode
# emulator, with the sysroot as the root for the 32-bit loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386-static -L "${ZWL_I386_SYSROOT}")

# Optimised as the native build, without its debug information: the 32-bit
# build is run and tested, not debugged, and compiles, links and is copied
# (the self-update tests copy the program) faster without it.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG" CACHE STRING "flags of the 32-bit build")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG" CACHE STRING "flags of the 32-bit build")
