// The asset generator's command line: make_assets [OUTPUT_DIR [--fonts DIR_OR_TTF]] [--icons ICON_DIR].
#include "assets.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

// Debian's fonts-dejavu-core puts its faces here.
constexpr const char* DEFAULT_FONT_DIR = "/usr/share/fonts/truetype/dejavu/";

// Returns the exit status as well as printing the help, so main can end with `return usage(...)`:
// 2 marks a bad command line, 1 a failure while making files.
int usage(const char* program)
{
    std::fprintf(stderr,
                 "Usage: %s [OUTPUT_DIR [--fonts DIR_OR_TTF]] [--icons ICON_DIR]\n"
                 "Writes OUTPUT_DIR/images/*.bmp and OUTPUT_DIR/sounds/*.wav.\n"
                 "--fonts names the folder holding the DejaVu faces, or one .ttf file\n"
                 "to letter everything with (default %s).\n"
                 "--icons writes the desktop icons as ICON_DIR/<size>x<size>/noughts.png.\n",
                 program, DEFAULT_FONT_DIR);
    return 2;
}

// A folder that already exists counts as success, so the generator can run again over its own
// output. Missing parents are made too.
bool make_folder(const std::filesystem::path& dir)
{
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "make_assets: cannot create %s: %s\n", dir.string().c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

// Replaces a file already at the path but doesn't create its folder, so callers make that first.
bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a late failure such as a full disk shows in the check
    // below. A failed open leaves the stream failed as well.
    file.close();
    if (!file) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    const char* output = nullptr;
    const char* icons = nullptr;
    std::string fonts = DEFAULT_FONT_DIR;
    for (int i = 1; i < argc; ++i) {
        // A flag with no value after it matches no branch and ends in usage. A repeated --fonts
        // replaces the earlier one, while a second --icons or a second output folder is refused.
        if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) {
            fonts = argv[++i];
        } else if (std::strcmp(argv[i], "--icons") == 0 && i + 1 < argc && icons == nullptr) {
            icons = argv[++i];
        } else if (argv[i][0] != '-' && output == nullptr) {
            output = argv[i];
        } else {
            return usage(argv[0]);
        }
    }
    // --fonts alone names nothing to make.
    if (output == nullptr && icons == nullptr) {
        return usage(argv[0]);
    }
    // The icons need no fonts, so the packaging can remake them on its own.
    if (icons != nullptr && !make_icons(icons)) {
        return 1;
    }
    if (output == nullptr) {
        return 0;
    }

    const std::filesystem::path images_dir = std::filesystem::path(output) / "images";
    const std::filesystem::path sounds_dir = std::filesystem::path(output) / "sounds";
    if (!make_folder(images_dir) || !make_folder(sounds_dir)) {
        return 1;
    }
    // Pictures come first, and if they fail no sounds are made; files already written stay.
    if (!make_pictures(images_dir, fonts) || !make_sounds(sounds_dir)) {
        return 1;
    }
    return 0;
}
