/* The SDL 1.2 interface of the web build: the types, constants and calls the game and the floor program use, over the page's canvas. */
#ifndef NOUGHTS_WEB_SDL_H
#define NOUGHTS_WEB_SDL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t Uint8;
typedef int8_t Sint8;
typedef uint16_t Uint16;
typedef int16_t Sint16;
typedef uint32_t Uint32;
typedef int32_t Sint32;

/* SDL_Init and its subsystems. */
#define SDL_INIT_TIMER 0x00000001u
#define SDL_INIT_AUDIO 0x00000010u
#define SDL_INIT_VIDEO 0x00000020u

int SDL_Init(Uint32 flags);
void SDL_Quit(void);
char* SDL_GetError(void);

/* Reading files. */
typedef struct SDL_RWops {
    int (*seek)(struct SDL_RWops* context, int offset, int whence);
    int (*read)(struct SDL_RWops* context, void* ptr, int size, int maxnum);
    int (*write)(struct SDL_RWops* context, const void* ptr, int size, int num);
    int (*close)(struct SDL_RWops* context);
    Uint32 type;
    union {
        struct {
            int autoclose;
            void* fp;
        } stdio;
        struct {
            void* data1;
        } unknown;
    } hidden;
} SDL_RWops;

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode);

/* Surfaces and drawing. */
#define SDL_SWSURFACE 0x00000000u
#define SDL_SRCCOLORKEY 0x00001000u
#define SDL_RLEACCEL 0x00004000u
#define SDL_SRCALPHA 0x00010000u

#define SDL_ALPHA_OPAQUE 255
#define SDL_ALPHA_TRANSPARENT 0

typedef struct SDL_Rect {
    Sint16 x, y;
    Uint16 w, h;
} SDL_Rect;

/* Palettes are never made here; the field is always NULL. */
typedef struct SDL_Palette SDL_Palette;

typedef struct SDL_PixelFormat {
    SDL_Palette* palette;
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
    Uint8 Rloss, Gloss, Bloss, Aloss;
    Uint8 Rshift, Gshift, Bshift, Ashift;
    Uint32 Rmask, Gmask, Bmask, Amask;
    Uint32 colorkey;
    Uint8 alpha;
} SDL_PixelFormat;

typedef struct SDL_Surface {
    Uint32 flags;
    SDL_PixelFormat* format;
    int w, h;
    Uint16 pitch;
    void* pixels;
    int offset;
    SDL_Rect clip_rect;
    int refcount;
} SDL_Surface;

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* src, int freesrc);
#define SDL_LoadBMP(file) SDL_LoadBMP_RW(SDL_RWFromFile((file), "rb"), 1)
SDL_Surface* SDL_DisplayFormatAlpha(SDL_Surface* surface);
void SDL_FreeSurface(SDL_Surface* surface);
int SDL_SetAlpha(SDL_Surface* surface, Uint32 flag, Uint8 alpha);
Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
int SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color);
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
#define SDL_BlitSurface SDL_UpperBlit
int SDL_Flip(SDL_Surface* screen);

/* Events. */
typedef enum {
    SDLK_UNKNOWN = 0,
    SDLK_ESCAPE = 27
} SDLKey;

typedef enum {
    KMOD_NONE = 0x0000
} SDLMod;

typedef struct SDL_keysym {
    Uint8 scancode;
    SDLKey sym;
    SDLMod mod;
    Uint16 unicode;
} SDL_keysym;

typedef enum {
    SDL_NOEVENT = 0,
    SDL_KEYDOWN = 2,
    SDL_KEYUP = 3,
    SDL_MOUSEBUTTONDOWN = 5,
    SDL_MOUSEBUTTONUP = 6,
    SDL_QUIT = 12
} SDL_EventType;

#define SDL_RELEASED 0
#define SDL_PRESSED 1

#define SDL_BUTTON_LEFT 1
#define SDL_BUTTON_MIDDLE 2
#define SDL_BUTTON_RIGHT 3
#define SDL_BUTTON_X1 6
#define SDL_BUTTON_X2 7

typedef struct SDL_KeyboardEvent {
    Uint8 type;
    Uint8 which;
    Uint8 state;
    SDL_keysym keysym;
} SDL_KeyboardEvent;

typedef struct SDL_MouseButtonEvent {
    Uint8 type;
    Uint8 which;
    Uint8 button;
    Uint8 state;
    Uint16 x, y;
} SDL_MouseButtonEvent;

typedef struct SDL_QuitEvent {
    Uint8 type;
} SDL_QuitEvent;

typedef union SDL_Event {
    Uint8 type;
    SDL_KeyboardEvent key;
    SDL_MouseButtonEvent button;
    SDL_QuitEvent quit;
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
