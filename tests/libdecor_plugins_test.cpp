// Tests of whether libdecor is taken to draw a Wayland window's frame: only where its plugin folder holds a plugin.
#include "desktop_scale.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// libdecor loads every shared library in its plugin folder, which
// LIBDECOR_PLUGIN_DIR names in place of its own; without one it draws no
// frame, and SDL's window on a compositor that draws none has none either.
struct PluginFolder {
    const char* what;
    bool made;                       // whether the folder is there at all
    std::vector<const char*> files;  // the files in it
    bool draws;
};

TEST(LibdecorDrawsFrames, OnlyWithAPluginInItsFolder)
{
    const PluginFolder cases[] = {
        {"no such folder", false, {}, false},
        {"an empty folder", true, {}, false},
        {"no shared library in it", true, {"README", "libdecor-cairo.so.txt"}, false},
        {"a plugin", true, {"libdecor-cairo.so"}, true},
        {"a plugin among others", true, {"README", "libdecor-gtk.so"}, true},
    };
    const char* kept = std::getenv("LIBDECOR_PLUGIN_DIR");
    const std::string kept_value = kept != nullptr ? kept : "";
    for (const PluginFolder& c : cases) {
        char base[] = "/tmp/noughts-libdecor-XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        const std::string folder = std::string(base) + "/plugins-1";
        if (c.made) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        }
        for (const char* name : c.files) {
            std::ofstream(folder + "/" + name) << "not a library\n";
        }
        setenv("LIBDECOR_PLUGIN_DIR", folder.c_str(), 1);
        EXPECT_EQ(libdecor_draws_frames(), c.draws) << c.what;
        for (const char* name : c.files) {
            std::remove((folder + "/" + name).c_str());
        }
        rmdir(folder.c_str());
        rmdir(base);
    }
    if (kept != nullptr) {
        setenv("LIBDECOR_PLUGIN_DIR", kept_value.c_str(), 1);
    } else {
        unsetenv("LIBDECOR_PLUGIN_DIR");
    }
}

}  // namespace
