// The recording seam of the in-process tests: what the game drew, played, presented and waited for.
#pragma once

#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

// Every call the game made through the seam since the last clear, one line
// each: "blit x 84,0", "fill 240,120 80x1", "cue x", "present", "delay 1500".
extern std::vector<std::string> recorded_calls;

// The millisecond count SDL_GetTicks reports.
extern Uint32 fake_ticks;

// What SDL_WaitEvent hands out, in order: an event, or a failed wait (result
// 0, the record left as it was). When the script runs out the
// wait reports a close request, so a loop under test always ends.
struct ScriptedWait {
    bool fails;
    SDL_Event event;
};
extern std::deque<ScriptedWait> scripted_waits;

void clear_recording();

// The recording with the game's fills folded into "shade R,C" and
// "stripe TOP-LAST" entries where they form a whole shading or striping.
std::vector<std::string> recorded_summary();

// Only the entries of one kind ("blit", "cue", "present", ...).
std::vector<std::string> recorded_of(const std::string& kind);

// Colours on the 16-bit screen and in the loaded pictures, as 0xRRGGBB.
Uint32 screen_colour(int x, int y);
Uint32 picture_colour(const SDL_Surface* picture, int x, int y);

// Whether two colours are within 8 per channel: the screen keeps 5 or 6
// bits of each channel of a picture.
bool close_colours(Uint32 a, Uint32 b);

// A copy of every pixel of the screen, to compare before and after.
std::vector<Uint32> screen_snapshot();

// Event records for scripts and dispatch tests.
SDL_Event mouse_press(int x, int y, Uint8 button = SDL_BUTTON_LEFT);
SDL_Event key_press(SDLKey key, SDLMod modifiers = KMOD_NONE);
SDL_Event event_of_type(Uint8 type);
