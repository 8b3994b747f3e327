# The Debian packages the game and its tests need, sourced by ./play and ./check.
# "a|b" means either will do (see scripts/ensure-packages): SDL 1.2's
# development files come from the classic library or from the compatibility
# library over SDL 2, whichever the machine has.

# To build and play.
BUILD_PACKAGES="cmake make g++ pkg-config libsdl1.2-dev|libsdl1.2-compat-dev libsdl-mixer1.2-dev"

# To build the asset generator and run the whole test suite. The compatibility
# library's run-time files sit in a folder of their own beside the classic
# library, so the suite can run once on each.
TEST_PACKAGES="libsdl1.2-compat libgtest-dev libxcomposite-dev libbenchmark-dev clang-tidy cppcheck valgrind libsdl-ttf2.0-dev libpng-dev fonts-dejavu-core xvfb xauth xdotool x11-apps imagemagick lintian desktop-file-utils appstream dpkg-dev file man-db groff-base binutils"
