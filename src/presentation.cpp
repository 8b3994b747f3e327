// Start-up steps, asset loading, the fatal error line, sound cues and the drawing primitives.
#include "presentation.hpp"

#include <cstdio>
#include <cstdlib>

SDL_Surface* screen = nullptr;
ImageSet images = {};
SoundSet sounds = {};
bool audio_enabled = false;

namespace {

void fill_black(int x, int y, int w, int h)
{
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    rect.w = static_cast<Uint16>(w);
    rect.h = static_cast<Uint16>(h);
    SDL_FillRect(screen, &rect, SDL_MapRGB(screen->format, 0, 0, 0));
}

}  // namespace

void fatal_sdl_error(const char* label)
{
    // If standard error itself is gone there is nobody left to tell.
    (void)std::fprintf(stderr, "Error: %s: %s\n", label, SDL_GetError());
    // Nothing is shut down, and the exit handlers and the libraries'
    // finalisers do not run either: an SDL built over SDL 2 may already have
    // an audio thread calling into the mixer, and tearing the libraries down
    // under it crashes the process after the line has been written. Standard
    // error is unbuffered, so the line is already out.
    std::_Exit(1);
}

SDL_Surface* load_image(const char* path)
{
    // A file that cannot be opened keeps SDL's own reason from the open. Some
    // SDL builds' loaders would replace it with a complaint about their NULL
    // argument, so the loader is not asked at all.
    SDL_RWops* source = SDL_RWFromFile(path, "rb");
    if (source == nullptr) {
        return nullptr;
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(source, 1);
    if (loaded == nullptr) {
        return nullptr;
    }
    SDL_Surface* converted = SDL_DisplayFormatAlpha(loaded);
    SDL_FreeSurface(loaded);
    // Run-length encoding lets SDL copy opaque runs in the screen's own format
    // instead of blending every pixel; what is drawn stays the same. Without it
    // the picture still draws, only slower, so a refusal is of no concern.
    if (converted != nullptr) {
        SDL_SetAlpha(converted, SDL_SRCALPHA | SDL_RLEACCEL, SDL_ALPHA_OPAQUE);
    }
    return converted;
}

Mix_Chunk* load_sound(const char* path)
{
    return Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1);
}

void play_cue(Mix_Chunk* chunk)
{
    if (!audio_enabled) {
        return;
    }
    Mix_PlayChannel(CUE_CHANNEL, chunk, 0);
}

void open_window()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fatal_sdl_error("SDL_Init");
    }
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH, 0);
    if (screen == nullptr) {
        fatal_sdl_error("SDL_SetVideoMode");
    }
    // The opening screen leaves the status area as the new window has it. The
    // classic SDL hands out a black screen; the SDL 1.2 over SDL 2 leaves its
    // pixels as they came from the allocator, so make them black everywhere.
    fill_black(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

void open_audio()
{
    // Only a failure to start SDL's audio subsystem means "play silently". SDL
    // reports a machine without a usable device later, when the mixer opens it.
    if (SDL_Init(SDL_INIT_AUDIO) < 0) {
        audio_enabled = false;
        return;
    }
    audio_enabled = true;
    if (Mix_OpenAudio(AUDIO_FREQUENCY, AUDIO_FORMAT, AUDIO_CHANNELS, AUDIO_CHUNK_SIZE) < 0) {
        fatal_sdl_error("Mix_OpenAudio");
    }
}

void load_images()
{
    for (const ImageAsset& asset : IMAGE_ASSETS) {
        SDL_Surface* image = load_image(asset.path);
        if (image == nullptr) {
            fatal_sdl_error(asset.label);
        }
        images.*asset.field = image;
    }
}

void load_sounds()
{
    if (!audio_enabled) {
        return;
    }
    for (const SoundAsset& asset : SOUND_ASSETS) {
        Mix_Chunk* chunk = load_sound(asset.path);
        if (chunk == nullptr) {
            fatal_sdl_error(asset.label);
        }
        sounds.*asset.field = chunk;
    }
}

void blit_at(SDL_Surface* image, int x, int y)
{
    SDL_Rect rect = {};
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    SDL_BlitSurface(image, nullptr, screen, &rect);
}

void stripe_panel(int top, int bottom)
{
    for (int y = top; y <= bottom; y += STRIPE_PERIOD) {
        fill_black(PANEL_X, y, PANEL_WIDTH, 1);
    }
}

void shade_cell(int row, int col)
{
    // The face's last row (offset 71) is always one of the kept rows.
    for (int offset = 0; offset < CELL_FACE; offset += SHADE_PERIOD) {
        fill_black(cell_to_pixel(col), cell_to_pixel(row) + offset, CELL_FACE, SHADE_BAR);
    }
}

void present()
{
    SDL_Flip(screen);
}

void draw_opening_screen()
{
    // The status area is left as the new window has it: no game yet.
    blit_at(images.grid, 0, 0);
    blit_at(images.title, PANEL_X, 0);
    blit_at(images.start_1ply, PANEL_X, BUTTON_1P_Y);
    blit_at(images.start_2ply, PANEL_X, BUTTON_2P_Y);
    stripe_panel(BUTTON_1P_Y, STATUS_Y - 1);
}

void draw_new_game_screen(bool one_player)
{
    blit_at(images.grid, 0, 0);
    blit_at(images.title, PANEL_X, 0);
    blit_at(images.turn_x, PANEL_X, STATUS_Y);
    blit_at(images.start_1ply, PANEL_X, BUTTON_1P_Y);
    blit_at(images.start_2ply, PANEL_X, BUTTON_2P_Y);
    // The button left bright shows the mode in play.
    if (one_player) {
        stripe_panel(BUTTON_2P_Y, STATUS_Y - 1);
    } else {
        stripe_panel(BUTTON_1P_Y, BUTTON_2P_Y - 1);
    }
}
