// Link-time wrappers (ld --wrap) that record the game's drawing, cues, presents and waits.
#include "seam.hpp"

#include "presentation.hpp"
#include "surface_pixel.hpp"

#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <map>

// Stands between the game and SDL: the linker sends the game's calls to the __wrap_ functions at
// the end. Those for drawing, cues and presents append a line to recorded_calls and then call the
// real function, so the screen still gets its pixels. The delay, clock and wait wrappers never
// reach SDL; they answer from fake_ticks and scripted_waits, which a test sets beforehand.
// Afterwards the test reads the raw lines, a filtered or folded view of them, or the colours that
// were really drawn.
std::vector<std::string> recorded_calls;
Uint32 fake_ticks = 0;
std::deque<ScriptedWait> scripted_waits;

namespace {

// The game's own names for its pictures and cues, its fields', whatever
// their files are called.
struct ImageName {
    // A member pointer, not a surface: it is looked up in the live images at each call, so the
    // table can be constant although the pictures are loaded later.
    SDL_Surface* ImageSet::*field;
    const char* name;
};
constexpr ImageName IMAGE_NAMES[] = {
    {&ImageSet::grid, "grid"},         {&ImageSet::x, "x"},           {&ImageSet::o, "o"},
    {&ImageSet::title, "title"},       {&ImageSet::turn_x, "turn_x"}, {&ImageSet::turn_o, "turn_o"},
    {&ImageSet::win_x, "win_x"},       {&ImageSet::win_o, "win_o"},   {&ImageSet::win_draw, "win_draw"},
    {&ImageSet::start_1ply, "start_1ply"}, {&ImageSet::start_2ply, "start_2ply"},
};

struct SoundName {
    Mix_Chunk* SoundSet::*field;
    const char* name;
};
constexpr SoundName SOUND_NAMES[] = {
    {&SoundSet::intro, "intro"}, {&SoundSet::x, "x"},       {&SoundSet::o, "o"},         {&SoundSet::badspot, "badspot"},
    {&SoundSet::win, "win"},     {&SoundSet::draw, "draw"}, {&SoundSet::start, "start"},
};

// Matches by address, not by content, and the first table row that fits wins. An unlisted surface
// still gets a line, as "surface?", so a stray blit shows up in the recording.
std::string name_of_surface(const SDL_Surface* surface)
{
    for (const ImageName& entry : IMAGE_NAMES) {
        if (images.*entry.field == surface) {
            return entry.name;
        }
    }
    return "surface?";
}

std::string name_of_chunk(const Mix_Chunk* chunk)
{
    for (const SoundName& entry : SOUND_NAMES) {
        if (sounds.*entry.field == chunk) {
            return entry.name;
        }
    }
    return "chunk?";
}

void record(std::string line)
{
    recorded_calls.push_back(std::move(line));
}

struct Fill {
    int x, y, w, h;
};

// True only if all four numbers were read, so "fill all" and lines of other kinds fail. After a
// failure the fields of `fill` may be partly written and must not be used.
bool parse_fill(const std::string& line, Fill& fill)
{
    return std::sscanf(line.c_str(), "fill %d,%d %dx%d", &fill.x, &fill.y, &fill.w, &fill.h) == 4;
}

// The 24 bars of one cell's shading, if they start at calls[at]: how many
// calls they take, or 0.
size_t match_shade(const std::vector<std::string>& calls, size_t at, std::string& summary)
{
    Fill first{};
    // Reads calls[at] unchecked, so the caller must pass an index inside the recording. The first
    // bar must sit on a cell's top left corner.
    if (!parse_fill(calls[at], first) || first.x % CELL_PITCH != 0 || first.y % CELL_PITCH != 0) {
        return 0;
    }
    size_t bars = 0;
    for (int offset = 0; offset < CELL_FACE; offset += SHADE_PERIOD, ++bars) {
        Fill fill{};
        // One bar missing or out of place rejects the whole match, and the summary then lists the
        // fills singly, so an incomplete shading stays visible.
        if (at + bars >= calls.size() || !parse_fill(calls[at + bars], fill) || fill.x != first.x ||
            fill.y != first.y + offset || fill.w != CELL_FACE || fill.h != SHADE_BAR) {
            return 0;
        }
    }
    // Row before column, the reverse of the x,y order in the fill lines: a first bar at x = 2 *
    // CELL_PITCH, y = CELL_PITCH gives "shade 1,2".
    summary = "shade " + std::to_string(first.y / CELL_PITCH) + "," + std::to_string(first.x / CELL_PITCH);
    return bars;
}

// A run of panel-wide one-pixel lines two rows apart, if one starts at calls[at].
size_t match_stripe(const std::vector<std::string>& calls, size_t at, std::string& summary)
{
    Fill first{};
    if (!parse_fill(calls[at], first) || first.x != PANEL_X || first.w != PANEL_WIDTH || first.h != 1) {
        return 0;
    }
    size_t lines = 1;
    int last = first.y;
    Fill fill{};
    // The bounds test must stay first, as it guards the index. A gap ends the run, and the lines
    // after it start a stripe of their own: rows 120, 122, 124, 130 give "stripe 120-124" and
    // "stripe 130-130".
    while (at + lines < calls.size() && parse_fill(calls[at + lines], fill) && fill.x == PANEL_X &&
           fill.w == PANEL_WIDTH && fill.h == 1 && fill.y == last + STRIPE_PERIOD) {
        last = fill.y;
        ++lines;
    }
    summary = "stripe " + std::to_string(first.y) + "-" + std::to_string(last);
    return lines;
}

}  // namespace

// Empties only the recording; fake_ticks and any waits left in the script carry over unless the
// test resets them.
void clear_recording()
{
    recorded_calls.clear();
}

std::vector<std::string> recorded_summary()
{
    std::vector<std::string> summary;
    // No step in the header: each branch moves `at` on by the calls it used up, at least one, so
    // the loop ends.
    for (size_t at = 0; at < recorded_calls.size();) {
        std::string folded;
        if (const size_t bars = match_shade(recorded_calls, at, folded); bars > 0) {
            summary.push_back(folded);
            at += bars;
        } else if (const size_t lines = match_stripe(recorded_calls, at, folded); lines > 0) {
            summary.push_back(folded);
            at += lines;
        } else {
            summary.push_back(recorded_calls[at]);
            ++at;
        }
    }
    return summary;
}

std::vector<std::string> recorded_of(const std::string& kind)
{
    std::vector<std::string> only;
    for (const std::string& line : recorded_calls) {
        // The kind must be the whole first word: "present" also finds "present elsewhere", but
        // "pre" finds nothing.
        if (line.compare(0, kind.size(), kind) == 0 && (line.size() == kind.size() || line[kind.size()] == ' ')) {
            only.push_back(line);
        }
    }
    return only;
}

Uint32 screen_colour(int x, int y)
{
    return surface_rgb(screen, x, y);
}

Uint32 picture_colour(const SDL_Surface* picture, int x, int y)
{
    // The game's pictures are run-length encoded for drawing, so their pixels
    // can only be read under a lock; they never change, so one decoded copy
    // of each serves every later read.
    static std::map<const SDL_Surface*, std::vector<Uint32>> decoded;
    // Keyed by address, so a picture must stay loaded and unchanged once a test has read it.
    auto found = decoded.find(picture);
    if (found == decoded.end()) {
        // SDL_LockSurface takes a non-const surface; the cast is for the lock alone.
        auto* surface = const_cast<SDL_Surface*>(picture);
        std::vector<Uint32> pixels;
        pixels.reserve(static_cast<size_t>(surface->w) * surface->h);
        SDL_LockSurface(surface);
        for (int row = 0; row < surface->h; ++row) {
            for (int col = 0; col < surface->w; ++col) {
                pixels.push_back(surface_rgb(surface, col, row));
            }
        }
        SDL_UnlockSurface(surface);
        found = decoded.emplace(picture, std::move(pixels)).first;
    }
    // Same row-by-row order as the loop above: in a picture 80 wide, (3, 2) is entry 2 * 80 + 3 =
    // 163. The coordinates are not checked.
    return found->second[static_cast<size_t>(y) * picture->w + x];
}

bool close_colours(Uint32 a, Uint32 b)
{
    for (int shift : {16, 8, 0}) {
        // Signed, so that a darker first channel gives a negative difference instead of wrapping.
        // 0xff against 0xf7 differs by 8 and passes; against 0xf6 it is 9 and fails.
        const int difference = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (difference > 8 || difference < -8) {
            return false;
        }
    }
    return true;
}

std::vector<Uint32> screen_snapshot()
{
    std::vector<Uint32> pixels;
    pixels.reserve(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            pixels.push_back(screen_colour(x, y));
        }
    }
    return pixels;
}

SDL_Event mouse_press(int x, int y, Uint8 button)
{
    SDL_Event event;
    // SDL_Event is a union; clearing all of it gives the fields not set below a defined zero.
    std::memset(&event, 0, sizeof event);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = button;
    event.button.state = SDL_PRESSED;
    event.button.x = static_cast<Uint16>(x);
    event.button.y = static_cast<Uint16>(y);
    return event;
}

SDL_Event key_press(SDLKey key, SDLMod modifiers)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    return event;
}

SDL_Event event_of_type(Uint8 type)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    return event;
}

extern "C" {

// The linker binds these names to the real functions. They must match the wrapped symbols letter
// for letter, hence the C linkage.
int __real_SDL_Flip(SDL_Surface* surface);
int __real_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
int __real_SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color);
int __real_Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks);

int __wrap_SDL_Flip(SDL_Surface* surface)
{
    record(surface == screen ? "present" : "present elsewhere");
    return __real_SDL_Flip(surface);
}

// SDL_BlitSurface is a macro for this function, so this is the symbol to wrap.
int __wrap_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    std::string line = "blit " + name_of_surface(src) + " ";
    // Must be read before the real call, because SDL writes the clipped rectangle back into
    // dstrect; afterwards the line would no longer show what the game asked for.
    line += dstrect == nullptr ? "0,0" : std::to_string(dstrect->x) + "," + std::to_string(dstrect->y);
    if (srcrect != nullptr) {
        line += " part";
    }
    if (dst != screen) {
        line += " elsewhere";
    }
    record(line);
    return __real_SDL_UpperBlit(src, srcrect, dst, dstrect);
}

int __wrap_SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color)
{
    std::string line = "fill ";
    // Taken before the real call for the same reason as in the blit: SDL stores the clipped
    // rectangle in `rect`.
    line += rect == nullptr ? "all" : std::to_string(rect->x) + "," + std::to_string(rect->y) + " " +
                                          std::to_string(rect->w) + "x" + std::to_string(rect->h);
    if (dst != screen) {
        line += " elsewhere";
    }
    // The colour is a raw pixel value, so black has to be mapped through the target's own format
    // to compare. The null test protects dst->format.
    if (dst != nullptr && color != SDL_MapRGB(dst->format, 0, 0, 0)) {
        line += " not-black";
    }
    record(line);
    return __real_SDL_FillRect(dst, rect, color);
}

int __wrap_Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks)
{
    // Channel 0 by its number: the game's own constant could be the fault.
    std::string line = "cue " + name_of_chunk(chunk);
    // Mix_PlayChannel is a macro that passes -1 ticks, meaning no time limit. Any other arguments
    // are spelled out, as in "cue x channel 1 loops 0 ticks -1", so a comparison with plain "cue
    // x" fails.
    if (channel != 0 || loops != 0 || ticks != -1) {
        line += " channel " + std::to_string(channel) + " loops " + std::to_string(loops) + " ticks " +
                std::to_string(ticks);
    }
    record(line);
    return __real_Mix_PlayChannelTimed(channel, chunk, loops, ticks);
}

// Tests never really sleep.
void __wrap_SDL_Delay(Uint32 ms)
{
    // fake_ticks does not move here; a test that needs time to pass must advance it itself.
    record("delay " + std::to_string(ms));
}

Uint32 __wrap_SDL_GetTicks()
{
    return fake_ticks;
}

int __wrap_SDL_WaitEvent(SDL_Event* event)
{
    // The queue stays empty, so every further wait reports the close request again.
    if (scripted_waits.empty()) {
        *event = event_of_type(SDL_QUIT);
        return 1;
    }
    // Copied, since pop_front destroys the entry. A failing entry is used up too, so the next wait
    // goes on to the one after it.
    const ScriptedWait next = scripted_waits.front();
    scripted_waits.pop_front();
    if (next.fails) {
        return 0;
    }
    *event = next.event;
    return 1;
}

}  // extern "C"
