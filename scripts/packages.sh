# The Debian packages the game and its tests need, sourced by ./play and ./check.

# To build and play.
BUILD_PACKAGES="cmake make g++ pkg-config libsdl1.2-dev libsdl-mixer1.2-dev"

# To build the asset generator and run the whole test suite.
TEST_PACKAGES="libgtest-dev libxcomposite-dev libbenchmark-dev clang-tidy cppcheck valgrind libsdl-ttf2.0-dev fonts-dejavu-core xvfb xauth xdotool x11-apps imagemagick lintian desktop-file-utils appstream dpkg-dev file man-db groff-base binutils"
