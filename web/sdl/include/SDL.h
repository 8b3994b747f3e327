/* The SDL 1.2 interface of the web build: the types, constants and calls the game and the floor program use, over the page's canvas, and nothing more. */
#ifndef NOUGHTS_WEB_SDL_H
#define NOUGHTS_WEB_SDL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What is not declared here a program cannot build against; what is, takes
   the arguments the game gives it and fails through SDL_GetError on others. */

typedef uint8_t Uint8;
typedef uint16_t Uint16;
typedef int16_t Sint16;
typedef uint32_t Uint32;

/* SDL_Init and its subsystems. */
#define SDL_INIT_AUDIO 0x00000010u
#define SDL_INIT_VIDEO 0x00000020u

int SDL_Init(Uint32 flags);
void SDL_Quit(void);
char* SDL_GetError(void);

/* Files, opened for reading only ("rb"); the loaders below take them. */
typedef struct SDL_RWops SDL_RWops;

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode);

/* Surfaces and drawing. */
#define SDL_RLEACCEL 0x00004000u
#define SDL_SRCALPHA 0x00010000u

#define SDL_ALPHA_OPAQUE 255

typedef struct SDL_Rect {
    Sint16 x, y;
    Uint16 w, h;
} SDL_Rect;

typedef struct SDL_PixelFormat {
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
    Uint8 Rloss, Gloss, Bloss, Aloss;
    Uint8 Rshift, Gshift, Bshift, Ashift;
    Uint32 Rmask, Gmask, Bmask, Amask;
} SDL_PixelFormat;

/* No clip rectangle can be set, so every surface clips to its own bounds. */
typedef struct SDL_Surface {
    Uint32 flags;
    SDL_PixelFormat* format;
    int w, h;
    Uint16 pitch;
    void* pixels;
} SDL_Surface;

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* src, int freesrc);
SDL_Surface* SDL_DisplayFormatAlpha(SDL_Surface* surface);
void SDL_FreeSurface(SDL_Surface* surface);
int SDL_SetAlpha(SDL_Surface* surface, Uint32 flag, Uint8 alpha);
Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
int SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color);
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
#define SDL_BlitSurface SDL_UpperBlit
int SDL_Flip(SDL_Surface* screen);

/* Events: a press of any pointer button, and the Escape key. The game reads
   no button number, key state or modifier, so the records have none; the
   page never asks to quit, but the game's loop names SDL_QUIT. */
typedef enum {
    SDLK_ESCAPE = 27
} SDLKey;

typedef enum {
    SDL_KEYDOWN = 2,
    SDL_MOUSEBUTTONDOWN = 5,
    SDL_QUIT = 12
} SDL_EventType;

typedef struct SDL_keysym {
    SDLKey sym;
} SDL_keysym;

typedef struct SDL_KeyboardEvent {
    Uint8 type;
    SDL_keysym keysym;
} SDL_KeyboardEvent;

typedef struct SDL_MouseButtonEvent {
    Uint8 type;
    Uint16 x, y;
} SDL_MouseButtonEvent;

typedef union SDL_Event {
    Uint8 type;
    SDL_KeyboardEvent key;
    SDL_MouseButtonEvent button;
} SDL_Event;

int SDL_WaitEvent(SDL_Event* event);

/* Time. */
Uint32 SDL_GetTicks(void);
void SDL_Delay(Uint32 ms);

/* Sample formats, for SDL_mixer. */
#define AUDIO_S16LSB 0x8010

#ifdef __cplusplus
}
#endif

#endif
