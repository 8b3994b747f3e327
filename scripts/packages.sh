# The Debian packages the test suite needs beyond the game's build
# dependencies, sourced by ./check and scripts/suite. What the game is built
# and tested with is named once, in debian/control: ./play and ./check install
# it with scripts/ensure-packages --build-deps. These are the suite's own
# checks: the asset generator, the benchmarks, clang-tidy, cppcheck, memcheck
# and the package test's tools, devscripts: dcmd, with which the piuparts
# pass lists a .changes file's .debs in its test, and uscan, which the watch
# file's test runs; and useradd and xhost, with
# which the Wayland games, run as root, make the plain user that their
# compositor runs as and are let into its XWayland, swaybg, with which
# bench/measure-wayland paints the output white, mount, with which two X
# servers are started in mount namespaces with a /tmp of their own each, and
# GNOME's compositor, mutter, for the games on it, in a D-Bus session
# (dbus-run-session) whose monitors gdbus sets, whose settings gsettings
# writes through dconf and whose pointer a script of python3's standard
# library drives.

# On every release.
TEST_PACKAGES="passwd mount x11-xserver-utils swaybg mutter dbus-daemon libglib2.0-bin dconf-gsettings-backend python3 libbenchmark-dev clang-tidy cppcheck valgrind libsdl-ttf2.0-dev libpng-dev fonts-dejavu-core x11-apps lintian desktop-file-utils dpkg-dev devscripts file man-db groff-base binutils"

# What differs between releases, by the release's code name. Debian 12 keeps
# the compatibility library's run-time files in a folder of their own beside
# the classic library, so the suite can run once on each; later releases have
# no classic library, and their libsdl1.2debian is the compatibility library
# itself. WebKitGTK's WebDriver has the name Debian 13 gave it from then on.
case $(. /etc/os-release && echo "${VERSION_CODENAME:-}") in
bookworm) TEST_PACKAGES="$TEST_PACKAGES libsdl1.2-compat" WEBKIT_DRIVER=webkit2gtk-driver ;;
*) WEBKIT_DRIVER=webkitgtk-webdriver ;;
esac

# The page's build, and the browsers its tests drive: Debian's own Chromium
# and Firefox ESR, and WebKitGTK's WebDriver, in an X server that the tests
# start.
WEB_BUILD_PACKAGES="emscripten cmake make"
WEB_TEST_PACKAGES="chromium firefox-esr $WEBKIT_DRIVER xvfb"

# What the passes run on this machine, beside the roots they make: the
# tools that make, fill and enter roots and tarballs, and Debian's own
# builder and package checks. ./check installs them before any pass starts,
# without their recommendations, so what a pass needs of those is named here:
# mmdebstrap makes a root of another architecture only with arch-test.
PASS_PACKAGES="mmdebstrap arch-test rsync util-linux mount passwd uidmap sbuild autopkgtest piuparts apt-utils blhc reprotest diffoscope-minimal devscripts"
