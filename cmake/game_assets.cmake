# The files of the game's pictures and sounds, in load order, read from the game's own tables in src/presentation.hpp, for the install rules and the tests.
#
# Each table row there opens with its ImageSet or SoundSet field and its
# path: {&ImageSet::grid, "images/grid.bmp", ...}. NOUGHTS_ASSET_FILES holds
# the paths, pictures first; the suite checks that it matches the compiled
# tables, so a row written in another form cannot drop out unnoticed.
set(NOUGHTS_GAME_HEADER ${PROJECT_SOURCE_DIR}/src/presentation.hpp)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NOUGHTS_GAME_HEADER})
file(STRINGS ${NOUGHTS_GAME_HEADER} rows REGEX "^ *{&(Image|Sound)Set::[a-z0-9_]+, \"[^\"]+\"")
set(NOUGHTS_ASSET_FILES "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "{&(Image|Sound)Set::[a-z0-9_]+, \"([^\"]+)\"" row "${row}")
  list(APPEND NOUGHTS_ASSET_FILES "${CMAKE_MATCH_2}")
endforeach()
if(NOT NOUGHTS_ASSET_FILES)
  message(FATAL_ERROR "${NOUGHTS_GAME_HEADER} has no rows of pictures or sounds in the form this reads")
endif()
