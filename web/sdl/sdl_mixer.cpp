// SDL_mixer over Web Audio: one AudioContext, sounds decoded by the browser (or by the page before the click), one cue at a time per channel.
#include "platform.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <emscripten.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// A chunk and the browser's decoded sound it stands for; the chunk comes
// first, so the pointer handed out is the record's own.
struct ChunkRecord {
    Mix_Chunk chunk;
    int sound;
};

constexpr Uint8 FULL_VOLUME = 128;
constexpr int BYTES_PER_SAMPLE = 2;

bool audio_open = false;
int opened_frequency = 0;
int opened_channels = 0;

// The page calls main after the player's first click, so the context may
// start. Some browsers make it suspended all the same, or run it only a
// moment later; as the desktop's mixer has its device open once this
// returns, the first cue waits until the context runs. A browser without a
// sound device may never run it, so the wait is bounded and the game then
// goes on as it would, its cues sounding once the context runs, if ever.
EM_ASYNC_JS(int, page_open_audio, (), {
    let context;
    try {
        context = new AudioContext();
    } catch (error) {
        return 0;
    }
    Module["sdlAudio"] = { context: context, sounds: [], playing: [] };
    const AUDIO_START_WAIT_MS = 1000;
    await Promise.race([
        context.resume().catch(() => {}),
        new Promise((resolve) => setTimeout(resolve, AUDIO_START_WAIT_MS)),
    ]);
    return 1;
});

EM_JS(void, page_close_audio, (), {
    const audio = Module["sdlAudio"];
    if (!audio) {
        return;
    }
    for (const source of audio.playing) {
        if (source) {
            source.onended = null;
            source.stop();
        }
    }
    audio.context.close().catch(() => {});
    delete Module["sdlAudio"];
});

// The browser decodes whatever it knows, WAV and FLAC among them; the
// number of the decoded sound, or -1 when the bytes are no sound it can read.
// The page is asked first, through its hook Module.decodedSound(path)
// (web/page/game.js): a promise of the sound at that path of the file
// system as the page decoded it before the click, done or still going, or
// failed; or of null, and the bytes are decoded here.
EM_ASYNC_JS(int, page_decode_sound, (const char* path, int path_size, const Uint8* bytes, int size), {
    const audio = Module["sdlAudio"];
    const read = HEAPU8.slice(bytes, bytes + size);
    const file = new TextDecoder().decode(HEAPU8.subarray(path, path + path_size));
    try {
        const early = Module["decodedSound"] && file !== "" ? await Module["decodedSound"](file) : null;
        const decoded = early || await audio.context.decodeAudioData(read.buffer);
        audio.sounds.push(decoded);
        return audio.sounds.length - 1;
    } catch (error) {
        return -1;
    }
});

// The path in the module's file system of the file a source reads, for the
// page's hook above, and its length; 0 when it has none. SDL_RWFromFile's
// sources hold their FILE, as SDL 1.2's own do, and the file system names
// an open file under /proc/self/fd, as Linux does.
struct SourcePath {
    char text[PATH_MAX];
    int length;
};

SourcePath source_path(SDL_RWops* src)
{
    SourcePath path{};
    FILE* file = static_cast<FILE*>(src->hidden.stdio.fp);
    if (file == nullptr) {
        return path;
    }
    char link[32];
    (void)std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(file));
    const ssize_t length = readlink(link, path.text, sizeof path.text);
    path.length = length > 0 && static_cast<size_t>(length) < sizeof path.text ? static_cast<int>(length) : 0;
    return path;
}

EM_JS(double, page_sound_seconds, (int sound), {
    return Module["sdlAudio"].sounds[sound].duration;
});

// Starts a sound on a channel, or on the first free one for -1, stopping
// whatever still sounds there. loops repeats it (-1 without end) and ticks, when
// not negative, ends it after that many milliseconds. The channel used, or -1
// when none is free.
EM_JS(int, page_play_sound, (int channel, int sound, int loops, int ticks, int channels), {
    const audio = Module["sdlAudio"];
    if (channel < 0) {
        channel = 0;
        while (channel < channels && audio.playing[channel]) {
            channel += 1;
        }
        if (channel === channels) {
            return -1;
        }
    }
    const before = audio.playing[channel];
    if (before) {
        before.onended = null;
        before.stop();
    }
    const source = audio.context.createBufferSource();
    source.buffer = audio.sounds[sound];
    source.connect(audio.context.destination);
    source.onended = () => {
        if (audio.playing[channel] === source) {
            audio.playing[channel] = null;
        }
    };
    let seconds = loops < 0 ? Infinity : source.buffer.duration * (loops + 1);
    if (ticks >= 0) {
        seconds = Math.min(seconds, ticks / 1000);
    }
    source.loop = loops !== 0;
    source.start();
    if (source.loop || ticks >= 0) {
        if (seconds !== Infinity) {
            source.stop(audio.context.currentTime + seconds);
        }
    }
    audio.playing[channel] = source;
    return channel;
});

}  // namespace

void stop_audio()
{
    if (audio_open) {
        page_close_audio();
        audio_open = false;
    }
}

extern "C" {

int Mix_OpenAudio(int frequency, Uint16 /*format*/, int channels, int /*chunksize*/)
{
    if (audio_open) {
        return 0;
    }
    if (page_open_audio() == 0) {
        set_error("Couldn't open an AudioContext");
        return -1;
    }
    audio_open = true;
    opened_frequency = frequency;
    opened_channels = channels;
    return 0;
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc)
{
    if (src == nullptr) {
        set_error("Mix_LoadWAV_RW with NULL src");
        return nullptr;
    }
    const SourcePath path = source_path(src);
    std::vector<Uint8> bytes;
    const bool read = read_whole(src, freesrc != 0, bytes);
    if (!read) {
        return nullptr;
    }
    if (!audio_open) {
        set_error("Audio device hasn't been opened");
        return nullptr;
    }
    const int sound = page_decode_sound(path.text, path.length, bytes.data(), static_cast<int>(bytes.size()));
    if (sound < 0) {
        set_error("Unrecognized audio format");
        return nullptr;
    }
    const double frames = std::round(page_sound_seconds(sound) * opened_frequency);
    ChunkRecord* record = new ChunkRecord{};
    record->sound = sound;
    record->chunk.allocated = 1;
    record->chunk.abuf = nullptr;
    record->chunk.alen = static_cast<Uint32>(frames) * static_cast<Uint32>(opened_channels * BYTES_PER_SAMPLE);
    record->chunk.volume = FULL_VOLUME;
    return &record->chunk;
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks)
{
    if (chunk == nullptr) {
        set_error("Tried to play a NULL chunk");
        return -1;
    }
    if (!audio_open) {
        set_error("Audio device hasn't been opened");
        return -1;
    }
    if (channel >= MIX_CHANNELS) {
        set_error("Invalid channel %d", channel);
        return -1;
    }
    const int sound = reinterpret_cast<ChunkRecord*>(chunk)->sound;
    const int used = page_play_sound(channel, sound, loops, ticks, MIX_CHANNELS);
    if (used < 0) {
        set_error("No free channels available");
    }
    return used;
}

}  // extern "C"
