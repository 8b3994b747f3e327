// Whether libdecor, which draws a Wayland window's frame where the compositor does not, has a plugin to draw it with.
#include "desktop_scale.hpp"

#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// SDL loads libdecor by this name, and libdecor loads its plugins from this
// folder beside itself, or from the one LIBDECOR_PLUGIN_DIR names.
constexpr char LIBDECOR[] = "libdecor-0.so.0";
constexpr char PLUGIN_FOLDER[] = "/libdecor/plugins-1";

// The folder libdecor looks for plugins in; empty where it is not installed.
std::string plugin_folder()
{
    if (const char* named = std::getenv("LIBDECOR_PLUGIN_DIR")) {
        return named;
    }
    void* library = dlopen(LIBDECOR, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return "";
    }
    std::string folder;
    Dl_info info{};
    void* symbol = dlsym(library, "libdecor_new");
    if (symbol != nullptr && dladdr(symbol, &info) != 0 && info.dli_fname != nullptr) {
        folder = info.dli_fname;
        const std::size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? "" : folder.substr(0, slash) + PLUGIN_FOLDER;
    }
    dlclose(library);
    return folder;
}

bool is_plugin(const char* name)
{
    const std::size_t length = std::strlen(name);
    return length > 3 && std::strcmp(name + length - 3, ".so") == 0;
}

}  // namespace

bool libdecor_draws_frames()
{
    const std::string folder = plugin_folder();
    DIR* entries = folder.empty() ? nullptr : opendir(folder.c_str());
    if (entries == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(entries)) {
        found = found || is_plugin(entry->d_name);
    }
    closedir(entries);
    return found;
}
