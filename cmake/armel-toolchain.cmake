# Cross-compiles for Debian armel: ARMv5TE with the soft-float ABI, where no instruction touches a
# floating-point unit and every float operation is a call into libgcc's software routines. The
# programs run under qemu-user; CTest and test discovery go through the emulator by themselves.
#
# Libraries for armel are searched in lib/arm-linux-gnueabi below the usual prefixes and below
# CMAKE_PREFIX_PATH (scripts/armel-test unpacks libpng and zlib there).

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
# Silences the notes that the passing of some arguments changed in GCC 7.1: nothing built here
# meets code of an older compiler.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

# Where Debian's cross libc lives; the emulator's dynamic loader and libraries come from there.
set(KORVAND_ARMEL_RUNTIME /usr/arm-linux-gnueabi)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${KORVAND_ARMEL_RUNTIME})

# Build tools (pkg-config, the code embedding step) are the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
