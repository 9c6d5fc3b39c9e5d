# The replay tool, a second program of the game.
add_subdirectory(replay)
# Its drawing half for videos, which needs SDL (zelm-replay itself links none);
# it starts ffmpeg, which a browser or Node.js cannot.
if(NOT EMSCRIPTEN)
  add_subdirectory(render)
endif()
