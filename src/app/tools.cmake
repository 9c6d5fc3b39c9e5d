# The replay tool, a second program of the game.
add_subdirectory(replay)
