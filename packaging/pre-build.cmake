# Run by CPack on the staged files before it packs them: checks the prefix, and strips the program as Debian does.
if(NOT CPACK_NOUGHTS_CONFIGURED_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR
    "This build folder installs to ${CPACK_NOUGHTS_CONFIGURED_PREFIX}, but the package installs to "
    "${CPACK_PACKAGING_INSTALL_PREFIX}, so its launcher would look in the wrong place. Configure a build "
    "folder with -DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX} (packaging/make-deb does).")
endif()

# CPack's own stripping keeps the compiler's .comment and .note sections, which
# Debian's packaging tools drop; do the same so the package matches its peers.
set(program "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_NOUGHTS_PROGRAM}")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "The staged program is missing: ${program}")
endif()
execute_process(
  COMMAND "${CPACK_NOUGHTS_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded "${program}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Stripping ${program} failed: ${status}")
endif()
