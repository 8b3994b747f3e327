# Install rules in Debian's layout for games, through which debhelper makes the package, and the package test.
include(GNUInstallDirs)

# Debian keeps a game's launcher in games/, its program under lib/games/ and its
# data under share/games/, all below the prefix.
set(NOUGHTS_INSTALL_GAMESDIR "games" CACHE STRING "Launcher folder, below the prefix")
set(NOUGHTS_INSTALL_PROGRAMDIR "lib/games/noughts" CACHE STRING "Program folder, below the prefix")
set(NOUGHTS_INSTALL_GAMEDATADIR "${CMAKE_INSTALL_DATADIR}/games/noughts" CACHE STRING
  "Pictures and sounds folder, below the prefix")
foreach(dir GAMESDIR PROGRAMDIR GAMEDATADIR)
  if(IS_ABSOLUTE "${NOUGHTS_INSTALL_${dir}}")
    set(NOUGHTS_INSTALL_FULL_${dir} "${NOUGHTS_INSTALL_${dir}}")
  else()
    set(NOUGHTS_INSTALL_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${NOUGHTS_INSTALL_${dir}}")
  endif()
endforeach()

# The installed paths are baked into these, so each build folder serves one prefix.
set(NOUGHTS_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/noughts.in ${NOUGHTS_PACKAGING_DIR}/noughts @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/noughts.desktop.in ${NOUGHTS_PACKAGING_DIR}/noughts.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/noughts.6.in ${NOUGHTS_PACKAGING_DIR}/man/noughts.6 @ONLY)

# The game has no homepage yet, and its metainfo names none rather than a
# made-up one. appstreamcli warns of that from version 1.0 on (Debian 13), and
# lintian, which runs it, then reports a failed validation; the package test
# checks that the homepage is all it misses. Older lintian (Debian 12) knows
# no such tag and would call its override an error, so it is there only where
# the validator is new enough to need it. appstream is a build dependency of
# the Debian package for this alone, so that the release's validator decides.
set(NOUGHTS_APPSTREAM_OVERRIDE "")
find_program(NOUGHTS_APPSTREAMCLI appstreamcli)
if(NOT NOUGHTS_APPSTREAMCLI)
  message(STATUS "appstreamcli not found: the lintian overrides hold none for its findings (install appstream)")
else()
  execute_process(COMMAND ${NOUGHTS_APPSTREAMCLI} --version OUTPUT_VARIABLE appstream_version ERROR_QUIET)
  string(REGEX MATCH "[0-9]+[.][0-9.]+" appstream_version "${appstream_version}")
  if(appstream_version VERSION_GREATER_EQUAL 1.0)
    set(NOUGHTS_APPSTREAM_OVERRIDE "# appstreamcli ${appstream_version} warns that the metainfo names no homepage: there is none yet.
noughts: appstream-metadata-validation-failed")
  endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/lintian-overrides.in ${NOUGHTS_PACKAGING_DIR}/lintian-overrides @ONLY)

# Folders come out 0755 whatever the umask of whoever installs or packages.
set(NOUGHTS_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${NOUGHTS_DIRECTORY_PERMISSIONS})

install(TARGETS noughts RUNTIME DESTINATION ${NOUGHTS_INSTALL_PROGRAMDIR})
install(PROGRAMS ${NOUGHTS_PACKAGING_DIR}/noughts DESTINATION ${NOUGHTS_INSTALL_GAMESDIR})
# Only the files the game loads, so nothing stray in the source tree is shipped.
foreach(asset IN LISTS NOUGHTS_ASSET_FILES)
  get_filename_component(folder "${asset}" DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${asset} DESTINATION ${NOUGHTS_INSTALL_GAMEDATADIR}/${folder})
endforeach()
install(FILES ${NOUGHTS_PACKAGING_DIR}/noughts.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# 192 is there only for the web page, which needs no theme to find it.
foreach(size 64x64 128x128 256x256 512x512)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${size}/noughts.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/invalid.noughts.game.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${NOUGHTS_PACKAGING_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME noughts)
# debhelper compresses it in the package, and adds the copyright and changelog from debian/.
install(FILES ${NOUGHTS_PACKAGING_DIR}/man/noughts.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# ---- The package test ----

if(NOUGHTS_TESTS AND NOT NOUGHTS_SANITIZE)
  set(NOUGHTS_PACKAGE_TOOLS lintian dpkg-buildpackage dpkg-source dh dpkg-deb file desktop-file-validate appstreamcli Xvfb xdotool)
  set(NOUGHTS_PACKAGE_TOOLS_FOUND TRUE)
  foreach(tool IN LISTS NOUGHTS_PACKAGE_TOOLS)
    string(MAKE_C_IDENTIFIER "NOUGHTS_TOOL_${tool}" variable)
    find_program(${variable} ${tool})
    if(NOT ${variable})
      set(NOUGHTS_PACKAGE_TOOLS_FOUND FALSE)
      message(STATUS "${tool} not found: the package test is not run (./check installs it)")
    endif()
  endforeach()
  if(NOUGHTS_PACKAGE_TOOLS_FOUND)
    # It builds in folders of its own under a temporary one, so it leaves this
    # build folder, and the tests running beside it, alone.
    add_test(NAME package COMMAND ${PROJECT_SOURCE_DIR}/packaging/test-package ${PROJECT_SOURCE_DIR})
    set_tests_properties(package PROPERTIES TIMEOUT 300)
  endif()
  if(TARGET make_assets)
    # The committed icons must be what the generator makes now.
    add_test(NAME package_icons
      COMMAND ${PROJECT_SOURCE_DIR}/packaging/test-icons $<TARGET_FILE:make_assets> ${PROJECT_SOURCE_DIR})
  endif()
endif()
