// The PNG writer: 8-bit RGBA through libpng, with fixed compression settings so the bytes never vary.
#include "assets.hpp"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <new>

namespace {

// The committed icons are checked byte for byte against what the generator
// makes, on every release we build on, so nothing here is left to a library
// default that a later version might change. The icons are a few flat colours
// with one-pixel ramps between them: unfiltered rows at level 9 come out the
// smallest of every filter, level and strategy tried, about a third smaller
// than libpng's adaptive filter choice, and leave no heuristic of libpng's in
// the bytes.
constexpr int COMPRESSION_LEVEL = 9;
constexpr int COMPRESSION_STRATEGY = Z_DEFAULT_STRATEGY;
constexpr int COMPRESSION_MEM_LEVEL = 9;
constexpr int COMPRESSION_WINDOW_BITS = 15;
constexpr int ROW_FILTERS = PNG_FILTER_NONE;
// The IDAT chunks are as long as libpng's output buffer.
constexpr std::size_t IDAT_BUFFER = 8192;

void append_bytes(png_structp png, png_bytep data, std::size_t size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        out->insert(out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    // Outside the handler, so the jump leaves no exception half handled.
    if (!appended) {
        png_error(png, "out of memory");
    }
}

// Everything stays in memory until the file is written whole.
void flush_nothing(png_structp /*png*/) {}

void report_error(png_structp png, png_const_charp message)
{
    std::fprintf(stderr, "make_assets: libpng: %s\n", message);
    png_longjmp(png, 1);
}

// Any warning means the output is not what we asked for, so it fails too.
void report_warning(png_structp png, png_const_charp message)
{
    report_error(png, message);
}

// libpng reports errors by longjmp back to here, which is safe only because
// nothing in this function or the calls it makes has a destructor to skip.
bool write_rgba(png_structp png, png_infop info, int width, int height, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, COMPRESSION_LEVEL);
    png_set_compression_strategy(png, COMPRESSION_STRATEGY);
    png_set_compression_mem_level(png, COMPRESSION_MEM_LEVEL);
    png_set_compression_window_bits(png, COMPRESSION_WINDOW_BITS);
    png_set_compression_buffer_size(png, IDAT_BUFFER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, ROW_FILTERS);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> out;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // libpng takes the rows as non-const pointers but only reads them.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = const_cast<png_bytep>(rgba.data() + stride * y);
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, report_error, report_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        std::fprintf(stderr, "make_assets: libpng: cannot start a PNG writer\n");
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, flush_nothing);
    const bool written = write_rgba(png, info, width, height, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!written) {
        return {};
    }
    return out;
}
