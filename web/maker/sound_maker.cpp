// The page's sound maker: the asset generator's own sounds, each WAV file handed to the worker around it rather than written to a disk.
#include "assets.hpp"

#include <emscripten.h>

#include <string>

namespace {

// The worker (web/maker/worker.js) keeps each file under its path, which
// the game opens it by.
EM_JS(void, page_made_file, (const char* path, int path_size, const std::uint8_t* bytes, int size), {
    Module["madeFile"](new TextDecoder().decode(HEAPU8.subarray(path, path + path_size)), HEAPU8.slice(bytes, bytes + size));
});

}  // namespace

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
