# Run by cpack on the staged tree before it is packed: in the .deb the programs
# move from usr/bin to usr/games. The game finds its data from either
# (<program folder>/../share/zelm).
if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(path ${staged})
    if(IS_DIRECTORY "${path}" AND path MATCHES "/usr/bin$")
      get_filename_component(usr "${path}" DIRECTORY)
      file(RENAME "${path}" "${usr}/games")
    endif()
  endforeach()
endif()
