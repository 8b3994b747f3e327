# The Debian packages the game and its tests need, sourced by ./play and ./check.
# "a|b" means either will do (see scripts/ensure-packages): SDL 1.2's
# development files come from the classic library or from the compatibility
# library over SDL 2, whichever the machine has.

# To build and play.
BUILD_PACKAGES="cmake make g++ pkg-config libsdl1.2-dev|libsdl1.2-compat-dev libsdl-mixer1.2-dev"

# To build the asset generator and run the whole test suite, on every release.
TEST_PACKAGES="libgtest-dev libxcomposite-dev libbenchmark-dev clang-tidy cppcheck valgrind libsdl-ttf2.0-dev libpng-dev fonts-dejavu-core xvfb xauth xdotool x11-apps imagemagick lintian desktop-file-utils appstream dpkg-dev file man-db groff-base binutils"

# What only some releases' suites install, by the release's code name. Debian 12
# keeps the compatibility library's run-time files in a folder of their own
# beside the classic library, so the suite can run once on each; later
# releases have no classic library, and their libsdl1.2debian is the
# compatibility library itself.
release_test_packages() {
    case $1 in
    bookworm) echo "libsdl1.2-compat" ;;
    esac
}
TEST_PACKAGES="$TEST_PACKAGES $(release_test_packages "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")")"
