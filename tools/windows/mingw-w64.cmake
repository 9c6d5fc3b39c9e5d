# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix thread
# model, for std::thread). ZELM_WINDOWS_SYSROOT names the libraries that
# tools/windows/sysroot.sh built; find_* looks there and in MinGW's own root
# only, never in the host's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZELM_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELM_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELM_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELM_MINGW}-windres)
set(CMAKE_AR ${ZELM_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZELM_MINGW}-ranlib CACHE FILEPATH "")

# Checks made while configuring see the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELM_WINDOWS_SYSROOT)
set(CMAKE_FIND_ROOT_PATH /usr/${ZELM_MINGW} ${ZELM_WINDOWS_SYSROOT})
set(CMAKE_PREFIX_PATH ${ZELM_WINDOWS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the sysroot's .pc files, not the host's.
if(ZELM_WINDOWS_SYSROOT)
  set(ENV{PKG_CONFIG_LIBDIR} ${ZELM_WINDOWS_SYSROOT}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# Programs that stand alone: the C and C++ runtimes and winpthreads linked in,
# no DLL beside the program but the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
