# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, on
# the arm64 libraries that Debian's multiarch installs beside the host's
# (/usr/lib/aarch64-linux-gnu, zlib1g-dev:arm64 and the like). Only the replay
# tool is built this way (tools/cross/build-replay.sh); it runs under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZELM_CROSS aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ZELM_CROSS}-gcc)
set(CMAKE_CXX_COMPILER ${ZELM_CROSS}-g++)
set(CMAKE_AR ${ZELM_CROSS}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZELM_CROSS}-ranlib CACHE FILEPATH "")
# find_library looks in lib/aarch64-linux-gnu, never in the host's x86_64 folder.
set(CMAKE_LIBRARY_ARCHITECTURE ${ZELM_CROSS})
set(CMAKE_FIND_ROOT_PATH /usr/${ZELM_CROSS} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the arm64 packages' .pc files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZELM_CROSS}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Configure checks that run a program run it under qemu.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
