// Surfaces in the module's memory: pixel formats, the screen and its present on the page's canvas, BMP loading, fills and blits.
#include "platform.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The page's side, in sdl_video.lib.js: the canvas made the screen's size
// (0 when the page gave none that draws in 2D), each present of the screen
// as RGBA, and the canvas let go.
extern "C" {
int page_open_canvas(int width, int height);
void page_show(const Uint8* rgba, int size);
void page_close_canvas(void);
}

namespace {

// A surface with the format and pixels it owns; the surface comes first, so
// the pointer handed out is the record's own.
struct SurfaceRecord {
    SDL_Surface surface;
    SDL_PixelFormat format;
    std::vector<Uint8> pixels;
};

struct Rgba {
    Uint8 r, g, b, a;
};

struct Masks {
    Uint32 r, g, b, a;
};

// 24-bit BMP rows are blue, green, red; a little-endian read of the three
// bytes puts red on top. SDL_DisplayFormatAlpha's pictures add alpha above
// them, and the screen is 16-bit.
constexpr Masks BGR24 = {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0};
constexpr Masks ARGB32 = {BGR24.r, BGR24.g, BGR24.b, 0xff000000u};
constexpr Masks RGB565 = {0xf800u, 0x07e0u, 0x001fu, 0};
constexpr int SCREEN_BITS = 16;

// Guards the size arithmetic against absurd headers, far beyond any picture
// the game shows; a 32-bit row of this many pixels still fits SDL's 16-bit
// pitch.
constexpr int MAX_SIDE = 8192;

SDL_Surface* screen = nullptr;
std::vector<Uint8> shown;  // the screen as RGBA, for the canvas

int lowest_bit(Uint32 mask)
{
    int bit = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        bit += 1;
    }
    return bit;
}

int bit_count(Uint32 mask)
{
    int count = 0;
    for (; mask != 0; mask >>= 1) {
        count += static_cast<int>(mask & 1u);
    }
    return count;
}

void describe_format(SDL_PixelFormat& format, int bits, Masks masks)
{
    format = {};
    format.BitsPerPixel = static_cast<Uint8>(bits);
    format.BytesPerPixel = static_cast<Uint8>((bits + 7) / 8);
    const Uint32 all[] = {masks.r, masks.g, masks.b, masks.a};
    Uint8* losses[] = {&format.Rloss, &format.Gloss, &format.Bloss, &format.Aloss};
    Uint8* shifts[] = {&format.Rshift, &format.Gshift, &format.Bshift, &format.Ashift};
    for (int channel = 0; channel < 4; channel += 1) {
        *shifts[channel] = static_cast<Uint8>(lowest_bit(all[channel]));
        *losses[channel] = static_cast<Uint8>(8 - bit_count(all[channel]));
    }
    format.Rmask = masks.r;
    format.Gmask = masks.g;
    format.Bmask = masks.b;
    format.Amask = masks.a;
}

SDL_Surface* make_surface(int width, int height, int bits, Masks masks)
{
    SurfaceRecord* record = new SurfaceRecord{};
    describe_format(record->format, bits, masks);
    // Rows start on four-byte boundaries, as SDL lays them out.
    const int pitch = (width * record->format.BytesPerPixel + 3) & ~3;
    record->pixels.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
    SDL_Surface& surface = record->surface;
    surface.flags = 0;
    surface.format = &record->format;
    surface.w = width;
    surface.h = height;
    surface.pitch = static_cast<Uint16>(pitch);
    surface.pixels = record->pixels.data();
    return &surface;
}

void free_surface(SDL_Surface* surface)
{
    delete reinterpret_cast<SurfaceRecord*>(surface);
}

Uint8* pixel_at(SDL_Surface* surface, int x, int y)
{
    return static_cast<Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch +
           static_cast<ptrdiff_t>(x) * surface->format->BytesPerPixel;
}

// Pixels are stored little-endian, whatever their size.
// Each size the layer's surfaces have is a case of its own, a few plain
// byte moves rather than a loop, as a blit calls these for every pixel.
Uint32 load_pixel(const Uint8* at, int bytes)
{
    switch (bytes) {
    case 2:
        return static_cast<Uint32>(at[0] | (at[1] << 8));
    case 3:
        return static_cast<Uint32>(at[0] | (at[1] << 8) | (at[2] << 16));
    default:
        return static_cast<Uint32>(at[0]) | (static_cast<Uint32>(at[1]) << 8) | (static_cast<Uint32>(at[2]) << 16) |
               (static_cast<Uint32>(at[3]) << 24);
    }
}

void store_pixel(Uint8* at, int bytes, Uint32 value)
{
    at[0] = static_cast<Uint8>(value);
    at[1] = static_cast<Uint8>(value >> 8);
    if (bytes >= 3) {
        at[2] = static_cast<Uint8>(value >> 16);
    }
    if (bytes == 4) {
        at[3] = static_cast<Uint8>(value >> 24);
    }
}

// A channel of fewer than eight bits widens by repeating its top bits, so
// that full intensity stays full: 5-bit 31 becomes 255, not 248. Every
// channel here has five bits or more, so its top bits fill what is missing.
Uint8 widen(Uint32 pixel, Uint32 mask, int shift, int loss)
{
    const Uint32 value = (pixel & mask) >> shift;
    return static_cast<Uint8>((value << loss) | (value >> (8 - 2 * loss)));
}

Rgba unpack(const SDL_PixelFormat& format, Uint32 pixel)
{
    return {widen(pixel, format.Rmask, format.Rshift, format.Rloss),
            widen(pixel, format.Gmask, format.Gshift, format.Gloss),
            widen(pixel, format.Bmask, format.Bshift, format.Bloss),
            format.Amask != 0 ? widen(pixel, format.Amask, format.Ashift, format.Aloss) : Uint8{SDL_ALPHA_OPAQUE}};
}

Uint32 pack(const SDL_PixelFormat& format, Rgba color)
{
    return ((static_cast<Uint32>(color.r) >> format.Rloss) << format.Rshift) |
           ((static_cast<Uint32>(color.g) >> format.Gloss) << format.Gshift) |
           ((static_cast<Uint32>(color.b) >> format.Bloss) << format.Bshift) |
           (((static_cast<Uint32>(color.a) >> format.Aloss) << format.Ashift) & format.Amask);
}

Uint8 mix(Uint8 from, Uint8 onto, Uint8 alpha)
{
    return static_cast<Uint8>(onto + (static_cast<int>(from) - onto) * alpha / 255);
}

// What a blit does to one pixel: with SDL_SRCALPHA the source blends by its
// own alpha channel (only surfaces with one take the flag here) and the
// destination keeps its alpha; without it the source is copied as it is.
Rgba blend(Rgba from, Rgba onto, const SDL_Surface& source)
{
    if ((source.flags & SDL_SRCALPHA) == 0) {
        return from;
    }
    return {mix(from.r, onto.r, from.a), mix(from.g, onto.g, from.a), mix(from.b, onto.b, from.a), onto.a};
}

// Copies a clipped rectangle, converting each pixel to the destination's
// format; both rectangles are the same size and lie inside their surfaces.
// The pictures' conversion and drawing take shortcuts to the same pixels
// as the general way, which spent most of the game's start-up: between
// formats of the same colour masks a copy keeps the colour bits as they
// are, and an opaque pixel blended onto a surface without alpha covers it.
void blit_rect(SDL_Surface* src, const SDL_Rect& from, SDL_Surface* dst, const SDL_Rect& to)
{
    const SDL_PixelFormat& in_format = *src->format;
    const SDL_PixelFormat& out_format = *dst->format;
    const int src_bytes = in_format.BytesPerPixel;
    const int dst_bytes = out_format.BytesPerPixel;
    const bool blends = (src->flags & SDL_SRCALPHA) != 0;
    const bool keeps_colour_bits = !blends && in_format.Amask == 0 && in_format.Rmask == out_format.Rmask &&
                                   in_format.Gmask == out_format.Gmask && in_format.Bmask == out_format.Bmask;
    const Uint32 colour_bits = in_format.Rmask | in_format.Gmask | in_format.Bmask;
    const Uint32 opaque_bits = pack(out_format, {0, 0, 0, SDL_ALPHA_OPAQUE});
    // The destination's alpha, which a blend keeps, matters only if it has one.
    const bool covers = blends && out_format.Amask == 0;
    for (int row = 0; row < from.h; row += 1) {
        const Uint8* in = pixel_at(src, from.x, from.y + row);
        Uint8* out = pixel_at(dst, to.x, to.y + row);
        for (int col = 0; col < from.w; col += 1, in += src_bytes, out += dst_bytes) {
            const Uint32 pixel = load_pixel(in, src_bytes);
            if (keeps_colour_bits) {
                store_pixel(out, dst_bytes, (pixel & colour_bits) | opaque_bits);
                continue;
            }
            const Rgba source = unpack(in_format, pixel);
            if (covers && source.a == SDL_ALPHA_OPAQUE) {
                store_pixel(out, dst_bytes, pack(out_format, source));
                continue;
            }
            const Rgba target = unpack(out_format, load_pixel(out, dst_bytes));
            store_pixel(out, dst_bytes, pack(out_format, blend(source, target, *src)));
        }
    }
}

SDL_Rect rect_of(int x, int y, int w, int h)
{
    return {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
}

// The part of a fill or a blit that lands on the surface: a w by h rectangle
// at (x, y) clipped to the surface's bounds, as SDL clips to a clip rectangle
// the whole surface wide, with its width and height 0 when nothing does.
// skip_x and skip_y are how far into the rectangle the kept part starts,
// which for a blit is where in the source it starts. In ints, so that no
// edge wraps.
struct Clipped {
    SDL_Rect kept;
    int skip_x;
    int skip_y;
};

Clipped clip(const SDL_Surface& surface, int x, int y, int w, int h)
{
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + w, surface.w);
    const int bottom = std::min(y + h, surface.h);
    return {rect_of(left, top, std::max(0, right - left), std::max(0, bottom - top)), left - x, top - y};
}

Uint32 read_le(const std::vector<Uint8>& bytes, size_t at, int size)
{
    return load_pixel(bytes.data() + at, size);
}

// The BMP header fields the loader needs.
struct BmpHeader {
    Uint32 data_offset;
    Uint32 header_size;
    int32_t width;
    int32_t height;
    Uint16 bits;
    Uint32 compression;
};

constexpr size_t FILE_HEADER_SIZE = 14;
constexpr size_t INFO_HEADER_SIZE = 40;
constexpr Uint32 BI_RGB = 0;

BmpHeader read_bmp_header(const std::vector<Uint8>& bytes)
{
    return {read_le(bytes, 10, 4),
            read_le(bytes, 14, 4),
            static_cast<int32_t>(read_le(bytes, 18, 4)),
            static_cast<int32_t>(read_le(bytes, 22, 4)),
            static_cast<Uint16>(read_le(bytes, 28, 2)),
            read_le(bytes, 30, 4)};
}

// Whether the header describes a picture this loader reads: uncompressed
// 24-bit, stored bottom-up (a positive height), as the game's pictures are.
// Sets the error and gives false otherwise.
bool check_bmp(const std::vector<Uint8>& bytes, const BmpHeader& header)
{
    if (header.header_size < INFO_HEADER_SIZE) {
        set_error("Unsupported BMP header of %u bytes", static_cast<unsigned>(header.header_size));
        return false;
    }
    if (header.compression != BI_RGB) {
        set_error("Compressed BMP files not supported");
        return false;
    }
    if (header.bits != 24) {
        set_error("%u-bit BMP files not supported", static_cast<unsigned>(header.bits));
        return false;
    }
    if (header.height < 0) {
        set_error("Top-down BMP files not supported");
        return false;
    }
    if (header.width <= 0 || header.height == 0 || header.width > MAX_SIDE || header.height > MAX_SIDE) {
        set_error("BMP file of unusable size %dx%d", static_cast<int>(header.width), static_cast<int>(header.height));
        return false;
    }
    const int64_t stride = (static_cast<int64_t>(header.width) * 3 + 3) & ~int64_t{3};
    if (static_cast<int64_t>(header.data_offset) + stride * header.height > static_cast<int64_t>(bytes.size())) {
        set_error("Error reading from datastream");
        return false;
    }
    return true;
}

SDL_Surface* decode_bmp(const std::vector<Uint8>& bytes)
{
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        set_error("File is not a Windows BMP file");
        return nullptr;
    }
    if (bytes.size() < FILE_HEADER_SIZE + INFO_HEADER_SIZE) {
        set_error("Error reading from datastream");
        return nullptr;
    }
    const BmpHeader header = read_bmp_header(bytes);
    if (!check_bmp(bytes, header)) {
        return nullptr;
    }
    const int width = header.width;
    const int height = header.height;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    SDL_Surface* surface = make_surface(width, height, 24, BGR24);
    for (int y = 0; y < height; y += 1) {
        const size_t stored_row = static_cast<size_t>(height - 1 - y);
        std::memcpy(pixel_at(surface, 0, y), bytes.data() + header.data_offset + stored_row * stride,
                    static_cast<size_t>(width) * 3);
    }
    return surface;
}

}  // namespace

void stop_video()
{
    if (screen != nullptr) {
        free_surface(screen);
        screen = nullptr;
        page_close_canvas();
    }
    shown.clear();
}

extern "C" {

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    if (bpp != SCREEN_BITS) {
        set_error("SDL_SetVideoMode: %d bits per pixel; this build makes a %d-bit screen only", bpp, SCREEN_BITS);
        return nullptr;
    }
    if (flags != 0) {
        set_error("SDL_SetVideoMode: flags 0x%x; this build makes a plain software screen only (flags 0)",
                  static_cast<unsigned>(flags));
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        set_error("Unsupported video mode size: %dx%d", width, height);
        return nullptr;
    }
    if (screen != nullptr) {
        set_error("SDL_SetVideoMode: the video mode is set already; this build sets it once");
        return nullptr;
    }
    if (page_open_canvas(width, height) == 0) {
        set_error("Couldn't get a 2D context of the page's canvas");
        return nullptr;
    }
    start_events();
    // A new screen is black, as the desktop's is.
    screen = make_surface(width, height, SCREEN_BITS, RGB565);
    shown.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return screen;
}

SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* src, int freesrc)
{
    std::vector<Uint8> bytes;
    if (!read_whole(src, freesrc != 0, bytes)) {
        return nullptr;
    }
    return decode_bmp(bytes);
}

SDL_Surface* SDL_DisplayFormatAlpha(SDL_Surface* surface)
{
    if (screen == nullptr) {
        set_error("No video mode has been set");
        return nullptr;
    }
    if (surface == nullptr) {
        set_error("SDL_DisplayFormatAlpha: passed a NULL surface");
        return nullptr;
    }
    // The game converts its pictures as loaded; one that blends already
    // would have its alpha copied, which nothing here does.
    if ((surface->flags & SDL_SRCALPHA) != 0) {
        set_error("SDL_DisplayFormatAlpha: the surface blends already (SDL_SRCALPHA); this build converts loaded pictures only");
        return nullptr;
    }
    SDL_Surface* converted = make_surface(surface->w, surface->h, 32, ARGB32);
    const SDL_Rect whole = rect_of(0, 0, surface->w, surface->h);
    // The copy is opaque: the source has no alpha of its own.
    blit_rect(surface, whole, converted, whole);
    converted->flags |= SDL_SRCALPHA;
    return converted;
}

void SDL_FreeSurface(SDL_Surface* surface)
{
    if (surface == nullptr) {
        set_error("SDL_FreeSurface: passed a NULL surface");
        return;
    }
    if (surface == screen) {
        set_error("SDL_FreeSurface: the screen belongs to SDL_SetVideoMode and goes with SDL_Quit");
        return;
    }
    free_surface(surface);
}

int SDL_SetAlpha(SDL_Surface* surface, Uint32 flag, Uint8 /*alpha*/)
{
    if (surface == nullptr) {
        set_error("SDL_SetAlpha: passed a NULL surface");
        return -1;
    }
    if ((flag & ~(SDL_SRCALPHA | SDL_RLEACCEL)) != 0) {
        set_error("SDL_SetAlpha: flags 0x%x; this build takes SDL_SRCALPHA and SDL_RLEACCEL only",
                  static_cast<unsigned>(flag));
        return -1;
    }
    // On a surface with an alpha channel SDL ignores the surface's alpha, as
    // here; blending a surface without one by it is not done here.
    if (surface->format->Amask == 0 && (flag & SDL_SRCALPHA) != 0) {
        set_error("SDL_SetAlpha: the surface has no alpha channel; this build blends only pictures from SDL_DisplayFormatAlpha");
        return -1;
    }
    // Run-length encoding only speeds SDL's blits up; these draw the same
    // without it, so the flag is kept and nothing else changes.
    surface->flags &= ~(SDL_SRCALPHA | SDL_RLEACCEL);
    surface->flags |= flag;
    return 0;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b)
{
    return pack(*format, {r, g, b, SDL_ALPHA_OPAQUE});
}

int SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color)
{
    if (dst == nullptr) {
        set_error("SDL_FillRect: passed a NULL surface");
        return -1;
    }
    if (dstrect == nullptr) {
        set_error("SDL_FillRect: no rectangle; this build fills a given rectangle only");
        return -1;
    }
    // As SDL does, the rectangle given is clipped in place to what was filled.
    const Clipped filled = clip(*dst, dstrect->x, dstrect->y, dstrect->w, dstrect->h);
    *dstrect = filled.kept;
    const int bytes = dst->format->BytesPerPixel;
    for (int row = filled.kept.y; row < filled.kept.y + filled.kept.h; row += 1) {
        Uint8* out = pixel_at(dst, filled.kept.x, row);
        for (int col = 0; col < filled.kept.w; col += 1, out += bytes) {
            store_pixel(out, bytes, color);
        }
    }
    return 0;
}

int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (src == nullptr || dst == nullptr) {
        set_error("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    if (srcrect != nullptr) {
        set_error("SDL_UpperBlit: a source rectangle; this build blits whole surfaces only (srcrect NULL)");
        return -1;
    }
    if (dstrect == nullptr) {
        set_error("SDL_UpperBlit: no destination rectangle; this build blits to a given point only");
        return -1;
    }
    // The whole source at the point asked for, clipped to the destination;
    // SDL reports the rectangle it drew in dstrect.
    const Clipped drawn = clip(*dst, dstrect->x, dstrect->y, src->w, src->h);
    *dstrect = drawn.kept;
    blit_rect(src, rect_of(drawn.skip_x, drawn.skip_y, drawn.kept.w, drawn.kept.h), dst, drawn.kept);
    return 0;
}

int SDL_Flip(SDL_Surface* surface)
{
    if (surface == nullptr || surface != screen) {
        set_error("SDL_Flip: not the screen");
        return -1;
    }
    const int bytes = screen->format->BytesPerPixel;
    size_t at = 0;
    for (int y = 0; y < screen->h; y += 1) {
        const Uint8* in = pixel_at(screen, 0, y);
        for (int x = 0; x < screen->w; x += 1, in += bytes, at += 4) {
            const Rgba color = unpack(*screen->format, load_pixel(in, bytes));
            shown[at] = color.r;
            shown[at + 1] = color.g;
            shown[at + 2] = color.b;
            shown[at + 3] = SDL_ALPHA_OPAQUE;
        }
    }
    page_show(shown.data(), static_cast<int>(shown.size()));
    return 0;
}

}  // extern "C"
