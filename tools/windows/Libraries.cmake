# The Windows build's libraries, from the sysroot that tools/windows/sysroot.sh
# builds (ZELM_WINDOWS_SYSROOT), under the names the native build gives them.
if(NOT ZELM_WINDOWS_SYSROOT OR NOT EXISTS ${ZELM_WINDOWS_SYSROOT}/.complete)
  message(FATAL_ERROR "ZELM_WINDOWS_SYSROOT must name a sysroot made by tools/windows/sysroot.sh")
endif()
set(win_lib ${ZELM_WINDOWS_SYSROOT}/lib)

add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${win_lib}/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${ZELM_WINDOWS_SYSROOT}/include)

# The satellites before SDL2 and FreeType, which they call; then what a static
# SDL2 takes from Windows (its sdl2.pc's private libraries).
add_library(ZelmWindows::SDL2 INTERFACE IMPORTED)
set_target_properties(ZelmWindows::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ZELM_WINDOWS_SYSROOT}/include/SDL2;${ZELM_WINDOWS_SYSROOT}/include"
  INTERFACE_LINK_LIBRARIES "${win_lib}/libSDL2_ttf.a;${win_lib}/libSDL2_mixer.a;${win_lib}/libSDL2_image.a;${win_lib}/libSDL2.a;${win_lib}/libfreetype.a;ZLIB::ZLIB;m;kernel32;user32;gdi32;winmm;imm32;ole32;oleaut32;version;uuid;advapi32;setupapi;shell32;dinput8")
# A window program's entry (WinMain calling SDL's main).
# MinGW's start-up library first: its main calls the WinMain found after it.
add_library(ZelmWindows::SDL2main INTERFACE IMPORTED)
set_target_properties(ZelmWindows::SDL2main PROPERTIES INTERFACE_LINK_LIBRARIES "mingw32;${win_lib}/libSDL2main.a")

add_library(OpenSSL::SSL STATIC IMPORTED)
set_target_properties(OpenSSL::SSL PROPERTIES IMPORTED_LOCATION ${win_lib}/libssl.a
  INTERFACE_INCLUDE_DIRECTORIES ${ZELM_WINDOWS_SYSROOT}/include INTERFACE_LINK_LIBRARIES OpenSSL::Crypto)
add_library(OpenSSL::Crypto STATIC IMPORTED)
set_target_properties(OpenSSL::Crypto PROPERTIES IMPORTED_LOCATION ${win_lib}/libcrypto.a
  INTERFACE_INCLUDE_DIRECTORIES ${ZELM_WINDOWS_SYSROOT}/include INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;user32;advapi32")

# cpp-httplib's whole header (the source package's) with HTTPS and gzip.
add_library(ZelmWindows::httplib INTERFACE IMPORTED)
set_target_properties(ZelmWindows::httplib PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ZELM_WINDOWS_SYSROOT}/include
  INTERFACE_COMPILE_DEFINITIONS "CPPHTTPLIB_OPENSSL_SUPPORT;CPPHTTPLIB_ZLIB_SUPPORT"
  INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;ZLIB::ZLIB;ws2_32;crypt32")
# For pkg_check_modules(... cpp-httplib), which finds the sysroot's .pc file.
find_package(PkgConfig REQUIRED)

# Header-only libraries of the host (nlohmann's JSON, SimpleIni, stb) are
# taken one by one, without the rest of /usr/include, whose glibc headers must
# not meet MinGW's C library. nlohmann's package file is written here, so its
# find_package finds this target and not the host's.
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(entry nlohmann SimpleIni.h stb)
  file(CREATE_LINK /usr/include/${entry} ${host_include}/${entry} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${host_include})
set(nlohmann_json_DIR ${CMAKE_BINARY_DIR}/host-cmake/nlohmann_json CACHE PATH "" FORCE)
file(WRITE ${nlohmann_json_DIR}/nlohmann_jsonConfig.cmake
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_include})\nendif()\n")
file(WRITE ${nlohmann_json_DIR}/nlohmann_jsonConfigVersion.cmake
  "set(PACKAGE_VERSION 3)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
