/* The SDL_mixer 1.2 interface of the web build: opening the audio device, loading a sound and playing it once on a channel, over Web Audio. */
#ifndef NOUGHTS_WEB_SDL_MIXER_H
#define NOUGHTS_WEB_SDL_MIXER_H

#include "SDL.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Channels there are to play on, as the desktop mixer has by default. */
#define MIX_CHANNELS 8

/* The decoded sound stays with the browser; a program only hands the chunk
   back to be played. */
typedef struct Mix_Chunk Mix_Chunk;

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize);
Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc);
int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks);
#define Mix_PlayChannel(channel, chunk, loops) Mix_PlayChannelTimed((channel), (chunk), (loops), -1)

#ifdef __cplusplus
}
#endif

#endif
