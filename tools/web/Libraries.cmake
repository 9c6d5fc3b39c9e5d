# The browser build's libraries, from the sysroot that tools/web/sysroot.sh
# builds (ZELM_WEB_SYSROOT). The archives are linked by path: a -lSDL2 on the
# link line makes emcc reach for its own SDL port, which it would download.
if(NOT ZELM_WEB_SYSROOT OR NOT EXISTS ${ZELM_WEB_SYSROOT}/.complete)
  message(FATAL_ERROR "ZELM_WEB_SYSROOT must name a sysroot made by tools/web/sysroot.sh")
endif()

add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${ZELM_WEB_SYSROOT}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${ZELM_WEB_SYSROOT}/include)

# The satellites before SDL2 and FreeType, which they call.
add_library(ZelmWeb::SDL2 INTERFACE IMPORTED)
set_target_properties(ZelmWeb::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ZELM_WEB_SYSROOT}/include/SDL2;${ZELM_WEB_SYSROOT}/include"
  INTERFACE_LINK_LIBRARIES "${ZELM_WEB_SYSROOT}/lib/libSDL2_ttf.a;${ZELM_WEB_SYSROOT}/lib/libSDL2_mixer.a;${ZELM_WEB_SYSROOT}/lib/libSDL2_image.a;${ZELM_WEB_SYSROOT}/lib/libSDL2.a;${ZELM_WEB_SYSROOT}/lib/libfreetype.a;ZLIB::ZLIB")

# Header-only libraries of the host (nlohmann's JSON, SimpleIni, stb) are
# taken one by one, without the rest of /usr/include, whose glibc headers must
# not meet emscripten's libc.
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(entry nlohmann SimpleIni.h stb)
  file(CREATE_LINK /usr/include/${entry} ${host_include}/${entry} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${host_include})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
