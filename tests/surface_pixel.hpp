// Reading one pixel of an SDL surface of any depth, for the tests that compare pictures.
#pragma once

#include <SDL.h>

#include <cstring>

// The pixel at (x, y) as 0xRRGGBB, through the surface's own format. The
// surface must be readable: unlocked software pixels, or locked.
inline Uint32 surface_rgb(const SDL_Surface* surface, int x, int y)
{
    const int bytes = surface->format->BytesPerPixel;
    const Uint8* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
    Uint32 value = 0;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    std::memcpy(&value, at, static_cast<size_t>(bytes));
#else
    std::memcpy(reinterpret_cast<Uint8*>(&value) + (4 - bytes), at, static_cast<size_t>(bytes));
#endif
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return static_cast<Uint32>(r) << 16 | static_cast<Uint32>(g) << 8 | b;
}
