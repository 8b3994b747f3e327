# The game as a process: the real executable in scratch folders, and whole sessions in Xvfb.

# Preloaded into the game by the executable's tests to make SDL refuse audio.
add_library(silent_audio MODULE silent_audio.cpp)
target_include_directories(silent_audio PRIVATE $<TARGET_PROPERTY:PkgConfig::SDL,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(silent_audio PRIVATE ${CMAKE_DL_LIBS})

# It links SDL only to ask which of the SDL libraries the game will load.
add_executable(executable_test executable_test.cpp)
target_link_libraries(executable_test PRIVATE GTest::gtest_main PkgConfig::SDL)
target_compile_definitions(executable_test PRIVATE
  NOUGHTS_EXECUTABLE="$<TARGET_FILE:noughts>"
  NOUGHTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  SILENT_AUDIO_LIBRARY="$<TARGET_FILE:silent_audio>")
add_dependencies(executable_test noughts silent_audio)
# Each case starts the game a few times, but one of them starts it 200 times,
# five at once: on SDL 3 beneath sdl2-compat every start loads a good deal
# more, and that case took 20 to 33 s there, and over 60 s sanitized on a
# loaded machine. The limit is for a game that never ends.
gtest_discover_tests(executable_test
  TEST_PREFIX "executable."
  DISCOVERY_TIMEOUT 30
  PROPERTIES TIMEOUT 180 LABELS sdl)

# The end-to-end tests drive the game through a real X server: xdotool
# clicks and types, ImageMagick's import takes the screenshots, and Xlib with
# Composite keeps the game's last frame readable after it has exited.
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(XDOTOOL xdotool REQUIRED)
find_program(IMPORT import REQUIRED)
pkg_check_modules(XLIBS REQUIRED IMPORTED_TARGET x11 xcomposite)

add_executable(e2e_test e2e_test.cpp)
target_link_libraries(e2e_test PRIVATE GTest::gtest_main PkgConfig::SDL PkgConfig::XLIBS)
target_compile_definitions(e2e_test PRIVATE
  NOUGHTS_EXECUTABLE="$<TARGET_FILE:noughts>"
  NOUGHTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  XDOTOOL="${XDOTOOL}"
  IMPORT="${IMPORT}")
add_dependencies(e2e_test noughts)
# One X server of its own for the whole binary, its cases one after another in it.
# Two xvfb-run -a started at once can pick the same display, hence the lock.
add_test(NAME e2e COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24 -noreset" $<TARGET_FILE:e2e_test>)
set_tests_properties(e2e PROPERTIES TIMEOUT 420 RESOURCE_LOCK xvfb_run LABELS sdl)
