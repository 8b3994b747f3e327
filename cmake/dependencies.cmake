# What the build needs, each found by name: a missing one stops the configure step with the Debian package that has it.
#
# CMake's own messages name a pkg-config module or a variable; these name the
# package to install, so that a fresh machine is one command away from a
# build. debian/control's Build-Depends lists the same packages, and
# `apt-get build-dep ./` installs them all; tests/dependencies-test hides each
# in turn and expects its package named here.

set(NOUGHTS_MISSING_HINT "apt-get build-dep ./ installs every build dependency that debian/control names")

find_package(PkgConfig)
if(NOT PKG_CONFIG_FOUND)
  message(FATAL_ERROR "pkg-config not found: install the Debian package pkgconf (${NOUGHTS_MISSING_HINT})")
endif()

# noughts_require_modules(PREFIX PACKAGE MODULE...): the modules as
# PkgConfig::PREFIX, or the configure step stops naming PACKAGE. A macro, so
# that the variables pkg_check_modules sets stay in the caller's scope.
macro(noughts_require_modules prefix package)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
  if(NOT ${prefix}_FOUND)
    string(REPLACE ";" " or " noughts_modules "${ARGN}")
    message(FATAL_ERROR "pkg-config finds no ${noughts_modules}: install the Debian package ${package} (${NOUGHTS_MISSING_HINT})")
  endif()
endmacro()

# noughts_require_program(VARIABLE PROGRAM PACKAGE): PROGRAM's path in
# VARIABLE, or the configure step stops naming PACKAGE.
macro(noughts_require_program variable program package)
  find_program(${variable} ${program})
  if(NOT ${variable})
    message(FATAL_ERROR "${program} not found: install the Debian package ${package} (${NOUGHTS_MISSING_HINT})")
  endif()
endmacro()

# noughts_require_data(VARIABLE MODULE FILE PACKAGE): the folder that MODULE's
# pkgdatadir names, in VARIABLE, where it holds FILE; else the configure step
# stops naming PACKAGE. pkg_get_variable gives an empty value for a module
# that is not there, which would otherwise surface only at build time as a
# rule for a file below "/".
macro(noughts_require_data variable module file package)
  pkg_get_variable(${variable} ${module} pkgdatadir)
  if(NOT ${variable} OR NOT EXISTS "${${variable}}/${file}")
    message(FATAL_ERROR "pkg-config finds no ${module} holding ${file}: install the Debian package ${package} (${NOUGHTS_MISSING_HINT})")
  endif()
endmacro()
