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
noughts_require_program(XVFB Xvfb xvfb)
noughts_require_program(XDOTOOL xdotool xdotool)
noughts_require_program(IMPORT import imagemagick)
noughts_require_modules(XLIBS libxcomposite-dev x11 xcomposite)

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
# sway starts XWayland for the cases that give the game an X server too.
find_program(SWAY sway)
find_program(GRIM grim)
find_program(XWAYLAND Xwayland)
if(NOT SWAY OR NOT GRIM OR NOT XWAYLAND)
  message(STATUS "sway, grim or Xwayland not found: the games on Wayland (wayland) are not built (install sway, grim and xwayland)")
else()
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
  set_tests_properties(wayland wayland_two_outputs PROPERTIES TIMEOUT ${SESSION_TIMEOUT} LABELS "sdl;wayland"
                                                              SKIP_RETURN_CODE 77)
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

# The game on GNOME's compositor, mutter, headless in a D-Bus session of its
# own, which leaves a window's frame to the client: what the game's side of
# the protocol shows (the compositor offers clients no screenshot), and the
# title bar used with the compositor's own pointer, which a script of
# python3's standard library drives over the session's bus. The
# package's build leaves it out by label, as its compositor and libdecor's
# frame plugin are the suite's to install, not the build's; the suite runs
# it beside sway's games on each SDL 1.2 library.
find_program(MUTTER mutter)
find_program(GDBUS gdbus)
find_program(DBUS_RUN_SESSION dbus-run-session)
find_program(PYTHON3 python3)
if(MUTTER AND GDBUS AND DBUS_RUN_SESSION AND PYTHON3)
  add_executable(mutter_test mutter_test.cpp)
  target_link_libraries(mutter_test PRIVATE GTest::gtest_main PkgConfig::SDL)
  reads_game_header(mutter_test)
  # It shares the games' harness for its waits and its runner of helper
  # programs, not the pictures the others compare screens with, which the
  # header defines in each program that includes it.
  target_compile_options(mutter_test PRIVATE -Wno-unused-function)
  target_compile_definitions(mutter_test PRIVATE
    NOUGHTS_EXECUTABLE="$<TARGET_FILE:noughts>"
    NOUGHTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  starts_built_programs(mutter_test)
  add_dependencies(mutter_test noughts)
  add_test(NAME mutter COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/mutter-session ${TEST_EMULATOR} $<TARGET_FILE:mutter_test>)
  set_tests_properties(mutter PROPERTIES TIMEOUT ${SESSION_TIMEOUT} LABELS "sdl;mutter" SKIP_RETURN_CODE 77)
  # As on sway, and more: the frame's plugin, which the library loads and
  # unloads, letters its title through fontconfig, and what those keep at the
  # game's exit shows as leaks of no module and of fontconfig's.
  if(NOUGHTS_SANITIZE)
    set_tests_properties(mutter PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1")
  endif()
endif()
