# The game as a process: the real executable in scratch folders, and whole sessions in Xvfb.

# Preloaded into the game by the executable's tests to make SDL refuse audio.
add_library(silent_audio MODULE silent_audio.cpp)
target_include_directories(silent_audio PRIVATE $<TARGET_PROPERTY:PkgConfig::SDL,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(silent_audio PRIVATE ${CMAKE_DL_LIBS})

# The tests of the process take the game's layout and the files of its
# pictures and sounds from its header; they link none of its code.
function(reads_game_header target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src
    $<TARGET_PROPERTY:PkgConfig::SDL_MIXER,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()

# It links SDL only to ask which of the SDL libraries the game will load.
add_executable(executable_test executable_test.cpp)
target_link_libraries(executable_test PRIVATE GTest::gtest_main PkgConfig::SDL)
reads_game_header(executable_test)
target_compile_definitions(executable_test PRIVATE
  NOUGHTS_EXECUTABLE="$<TARGET_FILE:noughts>"
  NOUGHTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  SILENT_AUDIO_LIBRARY="$<TARGET_FILE:silent_audio>")
starts_built_programs(executable_test)
add_dependencies(executable_test noughts silent_audio)
# Each case starts the game a few times, but one of them starts it 200 times,
# five at once: on SDL 3 beneath sdl2-compat every start loads a good deal
# more, and that case took 20 to 33 s there, and over 60 s sanitized on a
# loaded machine. The limit is for a game that never ends.
gtest_discover_tests(executable_test
  TEST_PREFIX "executable."
  DISCOVERY_TIMEOUT ${DISCOVERY_TIMEOUT}
  PROPERTIES TIMEOUT ${EXECUTABLE_CASE_TIMEOUT} LABELS sdl)

# The end-to-end tests drive the game through a real X server: xdotool
# clicks and types, ImageMagick's import takes the screenshots, and Xlib with
# Composite keeps the game's last frame readable after it has exited.
find_program(XVFB Xvfb REQUIRED)
find_program(XDOTOOL xdotool REQUIRED)
find_program(IMPORT import REQUIRED)
pkg_check_modules(XLIBS REQUIRED IMPORTED_TARGET x11 xcomposite)

add_executable(e2e_test e2e_test.cpp)
target_link_libraries(e2e_test PRIVATE GTest::gtest_main PkgConfig::SDL PkgConfig::XLIBS)
reads_game_header(e2e_test)
target_compile_definitions(e2e_test PRIVATE
  NOUGHTS_EXECUTABLE="$<TARGET_FILE:noughts>"
  NOUGHTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  XDOTOOL="${XDOTOOL}"
  IMPORT="${IMPORT}")
starts_built_programs(e2e_test)
add_dependencies(e2e_test noughts)
# One X server of its own for the whole binary, its cases one after another in it.
set(E2E_SERVER_OPTIONS -screen 0 640x480x24 -noreset)
# With MIT-SHM the server reads a client's images straight from memory they
# share, in its own byte order, which holds for any client on its machine. A
# big-endian game emulated on a little-endian machine is the one client that
# shares the memory but not the byte order, and every pixel comes out
# scrambled. Without the extension its images go through the connection,
# which converts them, as it does for a client on another machine.
if(TEST_EMULATOR AND CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  list(APPEND E2E_SERVER_OPTIONS -extension MIT-SHM)
endif()
add_test(NAME e2e COMMAND ${WITH_X} ${E2E_SERVER_OPTIONS} -- ${TEST_EMULATOR} $<TARGET_FILE:e2e_test>)
set_tests_properties(e2e PROPERTIES TIMEOUT ${SESSION_TIMEOUT} LABELS sdl)
# The games that the lean runs of other architectures play are cases of it.
add_test(NAME lean_games COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/lean-games-test ${PROJECT_SOURCE_DIR}
                                 ${TEST_EMULATOR} $<TARGET_FILE:e2e_test>)
set_tests_properties(lean_games PROPERTIES TIMEOUT ${CASE_TIMEOUT})
# Emulated, each of the harness's looks at the screen takes several times
# longer, and a case must still catch the one to two seconds of the
# computer's pause on the screen; sharing the processor with other tests, it
# once missed them (the reply was drawn before it saw the cross).
if(TEST_EMULATOR)
  set_tests_properties(e2e PROPERTIES RUN_SERIAL TRUE)
endif()

# The game in a native Wayland window on a real compositor, sway, with its
# seat's pointer and keyboard driven through its X11 backend in an X server
# of the session's own; grim reads what the compositor shows. Without them
# (a build that leaves the tests' tools out) the Wayland games are not built.
find_program(SWAY sway)
find_program(GRIM grim)
if(SWAY AND GRIM)
  add_executable(wayland_test wayland_test.cpp)
  target_link_libraries(wayland_test PRIVATE GTest::gtest_main PkgConfig::SDL)
  reads_game_header(wayland_test)
  target_compile_definitions(wayland_test PRIVATE
    NOUGHTS_EXECUTABLE="$<TARGET_FILE:noughts>"
    NOUGHTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    XDOTOOL="${XDOTOOL}")
  starts_built_programs(wayland_test)
  add_dependencies(wayland_test noughts)
  # Once with one output, and once with two of different scales side by
  # side; each case runs in the sessions it is for and skips the others.
  add_test(NAME wayland COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wayland-session ${TEST_EMULATOR} $<TARGET_FILE:wayland_test>)
  add_test(NAME wayland_two_outputs COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wayland-session --outputs 2
                                            ${TEST_EMULATOR} $<TARGET_FILE:wayland_test>)
  set_tests_properties(wayland wayland_two_outputs PROPERTIES TIMEOUT ${SESSION_TIMEOUT} LABELS "sdl;wayland")
  # On Wayland the libraries beneath SDL unload some of their own before the
  # game exits, and what those kept shows as leaks of no module, which no
  # suppression can name; the game's own leaks are caught on X and in the
  # in-process tests. Every other check of the sanitizers stays.
  if(NOUGHTS_SANITIZE)
    set_tests_properties(wayland wayland_two_outputs PROPERTIES
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1")
  endif()
endif()

# with-x itself, and two of its servers in two mount namespaces with a /tmp of
# their own each, which must not take the same display (root only). Neither
# involves the game, so a sanitized build has nothing to add.
if(NOT NOUGHTS_SANITIZE)
  add_test(NAME with_x COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/with-x-test ${WITH_X})
  set_tests_properties(with_x PROPERTIES TIMEOUT 120)
  add_test(NAME with_x_namespaces COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/with-x-namespaces-test ${WITH_X})
  set_tests_properties(with_x_namespaces PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
