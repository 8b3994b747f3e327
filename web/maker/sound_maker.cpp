// The page's sound maker: the asset generator's own sounds, each WAV file handed to the worker around it rather than written to a disk.
#include "assets.hpp"

#include <cstdint>
#include <string>

// The page's side, in sound_maker.lib.js: a file made, its path and its
// bytes copied out to the worker.
extern "C" void page_made_file(const char* path, int path_size, const std::uint8_t* bytes, int size);

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string name = path.string();
    page_made_file(name.data(), static_cast<int>(name.size()), bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

int main()
{
    return make_sounds("sounds") ? 0 : 1;
}
