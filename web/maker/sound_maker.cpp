// The page's sound maker: the asset generator's own sounds, each WAV file handed to the worker around it rather than written to a disk.
#include "assets.hpp"

#include <emscripten.h>

namespace {

// The worker (web/maker/worker.js) keeps each file under its path, which
// the game opens it by.
EM_JS(void, page_made_file, (const char* path, const std::uint8_t* bytes, int size), {
    Module["madeFile"](UTF8ToString(path), HEAPU8.slice(bytes, bytes + size));
});

}  // namespace

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    page_made_file(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

int main()
{
    return make_sounds("sounds") ? 0 : 1;
}
