# The game for the browser: zelm.js and zelm.wasm in the page's folder
# (ZELM_WEB_SITE), beside index.html and the data package that
# tools/web/build.sh puts there.
set(ZELM_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "the folder the page is served from")
set(shell ${CMAKE_SOURCE_DIR}/tools/web/shell)

add_executable(zelm ${CMAKE_SOURCE_DIR}/src/app/zelm_web_main.cpp)
target_link_libraries(zelm PRIVATE zelm_app zelm_viewer zelm_game zelm_platform_sdl)
target_link_options(zelm PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  # page.js calls main once the code and the data are in (and marks the time).
  -sINVOKE_RUN=0
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','addRunDependency','removeRunDependency','ccall']"
  # SDL's audio resumes the page's AudioContext on the first click or key,
  # and calls back through dynCall; 3.1.6 leaves both out unless asked. From
  # a file: their names begin with a $, which the link step's shell would eat.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/tools/web/library-funcs.json
  --pre-js ${shell}/storage.js)
set_target_properties(zelm PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZELM_WEB_SITE}
  LINK_DEPENDS ${shell}/storage.js)
