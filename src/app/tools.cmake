# The replay tool, a second program of the game.
add_subdirectory(replay)
# Its drawing half for videos, which needs SDL (zelm-replay itself links none).
add_subdirectory(render)
