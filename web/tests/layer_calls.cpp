// The web build's SDL and SDL_mixer called beyond what the game and the floor program ask of them, each call's failing return and error text recorded for web/tests/layer.test.mjs, among the game's own calls, which must succeed.
#include "platform.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The page's side, in layer_calls.lib.js: a call's result recorded, the
// count of calls once all are made, and a fixture handed over as a file.
extern "C" {
// The four strings are lent for the call only. The text in returned lives in a string local to one
// pass of main's loop, so the page has to read it before it returns.
void page_report(const char* call, const char* returned, const char* returns, const char* error, const char* expected);
// The total is the size of the whole table, not the number of calls made, so a run that stopped
// early shows as fewer reports than the total.
void page_finish(int total);
// The path comes with its length in bytes, without the closing zero. Both path and bytes are lent:
// the bytes sit in a temporary vector that is gone once write_file's caller moves on.
void page_add_file(const char* path, int path_size, const Uint8* bytes, int size);
}

namespace {

// SDL 1.2's own values that this build's headers leave out.
constexpr Uint32 SDL12_INIT_TIMER = 0x00000001u;
// All sixteen low bits. The error text expected for it names 0xffcf, which is 0xffff less audio
// (0x10) and video (0x20), so only the subsystems refused are listed.
constexpr Uint32 SDL12_INIT_EVERYTHING = 0x0000ffffu;
constexpr Uint32 SDL12_FULLSCREEN = 0x80000000u;
// Joined with SDL_SRCALPHA (0x10000) it gives the 0x11000 in the expected SDL_SetAlpha error.
constexpr Uint32 SDL12_SRCCOLORKEY = 0x00001000u;
constexpr Uint16 SDL12_AUDIO_U8 = 0x0008;

// Fixtures handed to the layer as the page hands the game its files, before the calls.
constexpr const char* PICTURE = "/picture.bmp";
constexpr const char* TOP_DOWN_PICTURE = "/top_down.bmp";
constexpr const char* SOUND = "/sound.wav";

// These carry results from one entry of the table to later ones. They are globals because the
// entries' lambdas capture nothing, which is what lets them be stored as plain function pointers.
SDL_Surface* screen = nullptr;
SDL_Surface* loaded = nullptr;
SDL_Surface* converted = nullptr;
Mix_Chunk* chunk = nullptr;
SDL_Event event;
// A position with no size: the fill given it succeeds on an empty rectangle, and the blit uses it
// as its destination point.
SDL_Rect at = {10, 10, 0, 0};
// It only has to be a rectangle that is not NULL, since a source rectangle of any kind is what the
// blit is expected to refuse.
SDL_Rect part = {0, 0, 1, 1};

// Results are compared as text, so one table can hold calls that return numbers and calls that
// return pointers. The call's return type picks the overload.
std::string said(int value)
{
    return std::to_string(value);
}

// An address differs from run to run and can't be written in the table, so a pointer is reduced to
// whether it is NULL. Surfaces, chunks and file sources all convert to const void*.
std::string said(const void* pointer)
{
    return pointer == nullptr ? "NULL" : "a pointer";
}

// One call as a program would write it, what it returns (its failing return,
// or for the game's own calls what they give on success) and the error text
// it leaves, empty for the game's own calls. In order: each call finds what
// the game's calls before it have made.
struct Call {
    // A label for the report only. It is not checked against what run does, so the two have to be
    // changed together.
    const char* call;
    // Makes the call and gives its result as text. It may also store a surface or chunk in the
    // globals above for later entries.
    std::string (*run)();
    const char* returns;
    // This also sorts the entries: an empty text marks a call that must succeed, and main stops at
    // the first such call that doesn't.
    const char* error;
};

// Entries can't be moved freely. SDL_DisplayFormatAlpha(loaded), for one, must give NULL before
// the video mode is set and a pointer after it, and the "once more" entries rely on the same call
// having succeeded just before. A new entry that must succeed needs an empty error text, and one
// that must fail needs its exact text.
const Call CALLS[] = {
    // Before anything is started.
    {"SDL_Init(SDL_INIT_TIMER)", [] { return said(SDL_Init(SDL12_INIT_TIMER)); }, "-1",
     "SDL_Init: subsystems 0x1; this build starts video and audio only"},
    {"SDL_Init(SDL_INIT_EVERYTHING)", [] { return said(SDL_Init(SDL12_INIT_EVERYTHING)); }, "-1",
     "SDL_Init: subsystems 0xffcf; this build starts video and audio only"},
    {"SDL_WaitEvent(&event) before a video mode", [] { return said(SDL_WaitEvent(&event)); }, "0",
     "Video subsystem has not been initialized"},
    {"SDL_LoadBMP_RW(SDL_RWFromFile(picture, \"rb\"), 1)",
     [] { return said(loaded = SDL_LoadBMP_RW(SDL_RWFromFile(PICTURE, "rb"), 1)); }, "a pointer", ""},
    {"SDL_DisplayFormatAlpha(loaded) before a video mode", [] { return said(SDL_DisplayFormatAlpha(loaded)); },
     "NULL", "No video mode has been set"},

    // The screen.
    {"SDL_Init(SDL_INIT_VIDEO)", [] { return said(SDL_Init(SDL_INIT_VIDEO)); }, "0", ""},
    {"SDL_SetVideoMode(320, 240, 32, 0)", [] { return said(SDL_SetVideoMode(320, 240, 32, 0)); }, "NULL",
     "SDL_SetVideoMode: 32 bits per pixel; this build makes a 16-bit screen only"},
    {"SDL_SetVideoMode(320, 240, 0, 0)", [] { return said(SDL_SetVideoMode(320, 240, 0, 0)); }, "NULL",
     "SDL_SetVideoMode: 0 bits per pixel; this build makes a 16-bit screen only"},
    {"SDL_SetVideoMode(320, 240, 16, SDL_FULLSCREEN)",
     [] { return said(SDL_SetVideoMode(320, 240, 16, SDL12_FULLSCREEN)); }, "NULL",
     "SDL_SetVideoMode: flags 0x80000000; this build makes a plain software screen only (flags 0)"},
    {"SDL_SetVideoMode(320, 240, 16, 0)", [] { return said(screen = SDL_SetVideoMode(320, 240, 16, 0)); },
     "a pointer", ""},
    {"SDL_SetVideoMode(320, 240, 16, 0) once more", [] { return said(SDL_SetVideoMode(320, 240, 16, 0)); }, "NULL",
     "SDL_SetVideoMode: the video mode is set already; this build sets it once"},
    {"SDL_WaitEvent(NULL)", [] { return said(SDL_WaitEvent(nullptr)); }, "0",
     "SDL_WaitEvent: no event to fill; this build takes each event as it waits (event not NULL)"},

    // Files and pictures.
    {"SDL_RWFromFile(picture, \"wb\")", [] { return said(SDL_RWFromFile(PICTURE, "wb")); }, "NULL",
     "SDL_RWFromFile(): mode \"wb\"; this build opens files for reading only (\"rb\")"},
    {"SDL_RWFromFile(picture, \"r+b\")", [] { return said(SDL_RWFromFile(PICTURE, "r+b")); }, "NULL",
     "SDL_RWFromFile(): mode \"r+b\"; this build opens files for reading only (\"rb\")"},
    {"SDL_LoadBMP_RW(SDL_RWFromFile(picture, \"rb\"), 0)",
     [] { return said(SDL_LoadBMP_RW(SDL_RWFromFile(PICTURE, "rb"), 0)); }, "NULL",
     "freesrc 0: this build's loaders always close their source (freesrc 1)"},
    {"SDL_LoadBMP_RW(NULL, 1)", [] { return said(SDL_LoadBMP_RW(nullptr, 1)); }, "NULL",
     "Passed a NULL data source"},
    {"SDL_LoadBMP_RW(SDL_RWFromFile(top-down picture, \"rb\"), 1)",
     [] { return said(SDL_LoadBMP_RW(SDL_RWFromFile(TOP_DOWN_PICTURE, "rb"), 1)); }, "NULL",
     "Top-down BMP files not supported"},
    {"SDL_SetAlpha(loaded, SDL_SRCALPHA, 128)", [] { return said(SDL_SetAlpha(loaded, SDL_SRCALPHA, 128)); }, "-1",
     "SDL_SetAlpha: the surface has no alpha channel; this build blends only pictures from SDL_DisplayFormatAlpha"},
    {"SDL_DisplayFormatAlpha(loaded)", [] { return said(converted = SDL_DisplayFormatAlpha(loaded)); }, "a pointer",
     ""},
    {"SDL_DisplayFormatAlpha(converted)", [] { return said(SDL_DisplayFormatAlpha(converted)); }, "NULL",
     "SDL_DisplayFormatAlpha: the surface blends already (SDL_SRCALPHA); this build converts loaded pictures only"},
    {"SDL_SetAlpha(converted, SDL_SRCALPHA | SDL_SRCCOLORKEY, SDL_ALPHA_OPAQUE)",
     [] { return said(SDL_SetAlpha(converted, SDL_SRCALPHA | SDL12_SRCCOLORKEY, SDL_ALPHA_OPAQUE)); }, "-1",
     "SDL_SetAlpha: flags 0x11000; this build takes SDL_SRCALPHA and SDL_RLEACCEL only"},
    {"SDL_SetAlpha(converted, SDL_SRCALPHA | SDL_RLEACCEL, SDL_ALPHA_OPAQUE)",
     [] { return said(SDL_SetAlpha(converted, SDL_SRCALPHA | SDL_RLEACCEL, SDL_ALPHA_OPAQUE)); }, "0", ""},
    {"SDL_FreeSurface(loaded)",
     [] {
         // The converted picture is a surface of its own and is still used below. The pointer in
         // loaded dangles from here on, so no later entry may use it.
         SDL_FreeSurface(loaded);
         return std::string("nothing");
     },
     "nothing", ""},

    // Drawing.
    {"SDL_FillRect(screen, NULL, 0)", [] { return said(SDL_FillRect(screen, nullptr, 0)); }, "-1",
     "SDL_FillRect: no rectangle; this build fills a given rectangle only"},
    {"SDL_FillRect(screen, &at, black)",
     [] { return said(SDL_FillRect(screen, &at, SDL_MapRGB(screen->format, 0, 0, 0))); }, "0", ""},
    {"SDL_UpperBlit(converted, &part, screen, &at)", [] { return said(SDL_UpperBlit(converted, &part, screen, &at)); },
     "-1", "SDL_UpperBlit: a source rectangle; this build blits whole surfaces only (srcrect NULL)"},
    {"SDL_UpperBlit(converted, NULL, screen, NULL)",
     [] { return said(SDL_UpperBlit(converted, nullptr, screen, nullptr)); }, "-1",
     "SDL_UpperBlit: no destination rectangle; this build blits to a given point only"},
    {"SDL_UpperBlit(converted, NULL, screen, &at)", [] { return said(SDL_UpperBlit(converted, nullptr, screen, &at)); },
     "0", ""},
    {"SDL_Flip(converted)", [] { return said(SDL_Flip(converted)); }, "-1", "SDL_Flip: not the screen"},
    {"SDL_Flip(screen)", [] { return said(SDL_Flip(screen)); }, "0", ""},
    {"SDL_FreeSurface(screen)",
     [] {
         // The call returns nothing, so the error text is the only sign that it was refused.
         SDL_FreeSurface(screen);
         return std::string("nothing");
     },
     "nothing", "SDL_FreeSurface: the screen belongs to SDL_SetVideoMode and goes with SDL_Quit"},
    {"SDL_FreeSurface(NULL)",
     [] {
         SDL_FreeSurface(nullptr);
         return std::string("nothing");
     },
     "nothing", "SDL_FreeSurface: passed a NULL surface"},

    // Sound.
    {"SDL_Init(SDL_INIT_AUDIO)", [] { return said(SDL_Init(SDL_INIT_AUDIO)); }, "0", ""},
    {"Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096)", [] { return said(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096)); },
     "-1",
     "Mix_OpenAudio: 22050 Hz, format 0x8010, 2 channels, chunks of 4096; this build opens 44100 Hz, AUDIO_S16LSB, 2 "
     "channels, chunks of 4096 only"},
    {"Mix_OpenAudio(44100, AUDIO_U8, 2, 4096)", [] { return said(Mix_OpenAudio(44100, SDL12_AUDIO_U8, 2, 4096)); },
     "-1",
     "Mix_OpenAudio: 44100 Hz, format 0x8, 2 channels, chunks of 4096; this build opens 44100 Hz, AUDIO_S16LSB, 2 "
     "channels, chunks of 4096 only"},
    {"Mix_OpenAudio(44100, AUDIO_S16LSB, 1, 4096)", [] { return said(Mix_OpenAudio(44100, AUDIO_S16LSB, 1, 4096)); },
     "-1",
     "Mix_OpenAudio: 44100 Hz, format 0x8010, 1 channels, chunks of 4096; this build opens 44100 Hz, AUDIO_S16LSB, 2 "
     "channels, chunks of 4096 only"},
    {"Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024)", [] { return said(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024)); },
     "-1",
     "Mix_OpenAudio: 44100 Hz, format 0x8010, 2 channels, chunks of 1024; this build opens 44100 Hz, AUDIO_S16LSB, 2 "
     "channels, chunks of 4096 only"},
    {"Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096)", [] { return said(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096)); },
     "0", ""},
    {"Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) once more",
     [] { return said(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096)); }, "-1",
     "Mix_OpenAudio: the audio device is open already; this build opens it once"},
    {"Mix_LoadWAV_RW(SDL_RWFromFile(sound, \"rb\"), 0)",
     [] { return said(Mix_LoadWAV_RW(SDL_RWFromFile(SOUND, "rb"), 0)); }, "NULL",
     "freesrc 0: this build's loaders always close their source (freesrc 1)"},
    {"Mix_LoadWAV_RW(SDL_RWFromFile(sound, \"rb\"), 1)",
     [] { return said(chunk = Mix_LoadWAV_RW(SDL_RWFromFile(SOUND, "rb"), 1)); }, "a pointer", ""},
    {"Mix_PlayChannel(-1, chunk, 0)", [] { return said(Mix_PlayChannel(-1, chunk, 0)); }, "-1",
     "Mix_PlayChannelTimed: channel -1; this build plays on a channel named, 0 to 7"},
    {"Mix_PlayChannel(MIX_CHANNELS, chunk, 0)", [] { return said(Mix_PlayChannel(MIX_CHANNELS, chunk, 0)); }, "-1",
     "Mix_PlayChannelTimed: channel 8; this build plays on a channel named, 0 to 7"},
    {"Mix_PlayChannel(0, chunk, 1)", [] { return said(Mix_PlayChannel(0, chunk, 1)); }, "-1",
     "Mix_PlayChannelTimed: loops 1; this build plays a sound once (loops 0)"},
    {"Mix_PlayChannel(0, chunk, -1)", [] { return said(Mix_PlayChannel(0, chunk, -1)); }, "-1",
     "Mix_PlayChannelTimed: loops -1; this build plays a sound once (loops 0)"},
    {"Mix_PlayChannelTimed(0, chunk, 0, 500)", [] { return said(Mix_PlayChannelTimed(0, chunk, 0, 500)); }, "-1",
     "Mix_PlayChannelTimed: a limit of 500 ms; this build plays a sound whole (ticks -1)"},
    {"Mix_PlayChannel(0, chunk, 0)", [] { return said(Mix_PlayChannel(0, chunk, 0)); }, "0", ""},
};

// Appends the low size bytes of value, lowest first, whatever the byte order of the machine: 44100
// is 0xAC44 and goes out in 4 bytes as 44 AC 00 00. The size may be 4 at most, as a shift of 32 or
// more is undefined for a Uint32.
void put_le(std::vector<Uint8>& bytes, Uint32 value, int size)
{
    for (int i = 0; i < size; i += 1) {
        bytes.push_back(static_cast<Uint8>(value >> (8 * i)));
    }
}

void write_file(const char* path, const std::vector<Uint8>& bytes)
{
    // Drops the leading slash, so "/picture.bmp" is handed over as "picture.bmp", 11 bytes long,
    // while the calls open it with the slash. A path must therefore start with one.
    const char* name = path + 1;
    page_add_file(name, static_cast<int>(std::strlen(name)), bytes.data(), static_cast<int>(bytes.size()));
}

// A 2 by 2 picture of 24 bits, stored bottom-up or, with a negative height,
// top-down.
std::vector<Uint8> bmp(int height)
{
    constexpr int SIDE = 2;
    // A row of 2 pixels takes 6 bytes, and BMP rows are padded to a multiple of 4, hence 8.
    constexpr int STRIDE = 8;
    std::vector<Uint8> bytes = {'B', 'M'};
    // The size of the whole file: 14 bytes of file header, 40 of picture header and 16 of pixels,
    // 70 in all.
    put_le(bytes, 54 + STRIDE * SIDE, 4);
    put_le(bytes, 0, 4);
    // Where the pixels start, straight after both headers, as 24-bit pictures need no palette.
    put_le(bytes, 54, 4);
    put_le(bytes, 40, 4);
    put_le(bytes, SIDE, 4);
    // A height of -2 becomes 0xFFFFFFFE and is stored as FE FF FF FF, which a reader taking the
    // field as signed sees as -2 again.
    put_le(bytes, static_cast<Uint32>(height), 4);
    put_le(bytes, 1, 2);
    put_le(bytes, 24, 2);
    put_le(bytes, 0, 4);
    put_le(bytes, STRIDE * SIDE, 4);
    put_le(bytes, 2835, 4);
    put_le(bytes, 2835, 4);
    put_le(bytes, 0, 4);
    put_le(bytes, 0, 4);
    // The headers have filled 54 bytes by now, so this appends the 16 pixel bytes, row padding
    // included, all of one grey.
    bytes.resize(bytes.size() + STRIDE * SIDE, 0x80);
    return bytes;
}

// A tenth of a second of stereo 16-bit silence at 44100 Hz.
std::vector<Uint8> wav()
{
    constexpr Uint32 FRAMES = 4410;
    // A frame is two channels of 2 bytes each, so 4410 frames make 17640 bytes.
    constexpr Uint32 DATA = FRAMES * 4;
    std::vector<Uint8> bytes = {'R', 'I', 'F', 'F'};
    // RIFF counts what follows its first 8 bytes: 36 bytes of headers and the samples, 17676 here
    // for a file of 17684.
    put_le(bytes, 36 + DATA, 4);
    // The space after "fmt" belongs to the four-character chunk name. Going through std::string
    // leaves out the literal's closing zero, which would otherwise land in the file.
    for (const char c : std::string("WAVEfmt ")) {
        bytes.push_back(static_cast<Uint8>(c));
    }
    put_le(bytes, 16, 4);
    // Format 1 is plain PCM. The fields after it must agree with each other: 44100 frames of 4
    // bytes make 176400 bytes a second.
    put_le(bytes, 1, 2);
    put_le(bytes, 2, 2);
    put_le(bytes, 44100, 4);
    put_le(bytes, 44100 * 4, 4);
    put_le(bytes, 4, 2);
    put_le(bytes, 16, 2);
    for (const char c : std::string("data")) {
        bytes.push_back(static_cast<Uint8>(c));
    }
    put_le(bytes, DATA, 4);
    // Signed 16-bit samples rest at zero, so zero bytes are silence.
    bytes.resize(bytes.size() + DATA, 0);
    return bytes;
}

}  // namespace

int main()
{
    write_file(PICTURE, bmp(2));
    write_file(TOP_DOWN_PICTURE, bmp(-2));
    write_file(SOUND, wav());
    for (const Call& call : CALLS) {
        // Clears the text left by the call before, so that what is read after run belongs to this
        // call alone. Without it, a success following a refusal would seem to have failed.
        set_error("%s", "");
        const std::string returned = call.run();
        // Reported before the check below, so the call that ends the run is itself on record.
        page_report(call.call, returned.c_str(), call.returns, SDL_GetError(), call.error);
        // What the rest call on would be missing.
        const bool own_call = *call.error == '\0';
        // A refusal that goes otherwise than expected is only reported and the run goes on. If
        // SDL_SetVideoMode(320, 240, 16, 0) gave NULL, though, the loop would end before
        // SDL_MapRGB read screen->format through a null pointer.
        if (own_call && (returned != call.returns || *SDL_GetError() != '\0')) {
            break;
        }
    }
    // Reached after an early stop too, so the page always learns that the run is over.
    page_finish(static_cast<int>(sizeof CALLS / sizeof CALLS[0]));
    return 0;
}
