// SDL_mixer over Web Audio: one AudioContext, sounds read from the WAV bytes the game loads (or decoded by the browser), each played once on a channel of its caller's choosing.
#include "platform.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <vector>

// A chunk is the number of the browser's decoded sound it stands for.
struct Mix_Chunk {
    int sound;
};

// The page's side, in sdl_mixer.lib.js: the AudioContext opened, waiting
// a moment for it to run (0 when the browser makes none), and closed; a
// sound made from planar float samples, or decoded by the browser, each
// giving the sound's number or -1; and a sound started on a channel.
extern "C" {
int page_open_audio(void);
void page_close_audio(void);
int page_make_sound(int channels, Uint32 rate, const float* samples, int frames);
int page_decode_sound(const Uint8* bytes, int size);
void page_play_sound(int channel, int sound);
}

namespace {

// The device the game opens: the desktop mixer's rate, sample format,
// channels and buffer, none of which a Web Audio context is asked for, so
// this build opens the device with these alone.
constexpr int OPEN_FREQUENCY = 44100;
constexpr Uint16 OPEN_FORMAT = AUDIO_S16LSB;
constexpr int OPEN_CHANNELS = 2;
constexpr int OPEN_CHUNK_SIZE = 4096;

bool audio_open = false;

// Where the samples of a WAV file of 16-bit PCM lie, the form the asset
// generator writes: its channels, its rate, and its frames from offset on.
struct PcmWav {
    int channels = 0;
    Uint32 rate = 0;
    size_t offset = 0;
    size_t frames = 0;
};

Uint32 little_endian(const std::vector<Uint8>& bytes, size_t at, int size)
{
    Uint32 value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    }
    return value;
}

bool is_tag(const std::vector<Uint8>& bytes, size_t at, const char* tag)
{
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// True for a RIFF WAVE file whose format chunk says 16-bit PCM in one or two
// channels and whose data chunk follows it whole and holds some samples, as
// SDL_mixer's own WAV reader takes them; anything else goes to the browser.
bool find_pcm_wav(const std::vector<Uint8>& bytes, PcmWav& wav)
{
    constexpr Uint32 PCM = 1;
    constexpr Uint32 BITS = 16;
    if (bytes.size() < 12 || !is_tag(bytes, 0, "RIFF") || !is_tag(bytes, 8, "WAVE")) {
        return false;
    }
    for (size_t at = 12; bytes.size() - at >= 8;) {
        const Uint32 size = little_endian(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (size > bytes.size() - body) {
            return false;
        }
        if (is_tag(bytes, at, "fmt ") && size >= 16) {
            if (little_endian(bytes, body, 2) != PCM || little_endian(bytes, body + 14, 2) != BITS) {
                return false;
            }
            wav.channels = static_cast<int>(little_endian(bytes, body + 2, 2));
            wav.rate = little_endian(bytes, body + 4, 4);
        } else if (is_tag(bytes, at, "data")) {
            if (wav.channels < 1 || wav.channels > 2 || wav.rate == 0) {
                return false;
            }
            wav.offset = body;
            wav.frames = size / (2 * static_cast<size_t>(wav.channels));
            return wav.frames > 0;
        }
        at = body + size + (size & 1);
    }
    return false;
}

// The WAV's interleaved 16-bit samples as Web Audio takes them: each
// channel whole, one after the other, each sample x / 32768.
std::vector<float> planar_samples(const std::vector<Uint8>& bytes, const PcmWav& wav)
{
    const auto channels = static_cast<size_t>(wav.channels);
    std::vector<float> planar(channels * wav.frames);
    // Through plain pointers: this build's size setting leaves each of the
    // vectors' index operators a call of its own, a sample at a time.
    const Uint8* in = bytes.data() + wav.offset;
    float* out = planar.data();
    for (size_t frame = 0; frame < wav.frames; ++frame) {
        for (size_t channel = 0; channel < channels; ++channel) {
            const size_t at = 2 * (frame * channels + channel);
            const auto sample = static_cast<Sint16>(static_cast<Uint16>(in[at] | (in[at + 1] << 8)));
            out[channel * wav.frames + frame] = static_cast<float>(sample) / 32768.0f;
        }
    }
    return planar;
}

}  // namespace

void stop_audio()
{
    if (audio_open) {
        page_close_audio();
        audio_open = false;
    }
}

extern "C" {

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize)
{
    if (frequency != OPEN_FREQUENCY || format != OPEN_FORMAT || channels != OPEN_CHANNELS ||
        chunksize != OPEN_CHUNK_SIZE) {
        set_error("Mix_OpenAudio: %d Hz, format 0x%x, %d channels, chunks of %d; this build opens %d Hz, "
                  "AUDIO_S16LSB, %d channels, chunks of %d only",
                  frequency, static_cast<unsigned>(format), channels, chunksize, OPEN_FREQUENCY, OPEN_CHANNELS,
                  OPEN_CHUNK_SIZE);
        return -1;
    }
    if (audio_open) {
        set_error("Mix_OpenAudio: the audio device is open already; this build opens it once");
        return -1;
    }
    if (page_open_audio() == 0) {
        set_error("Couldn't open an AudioContext");
        return -1;
    }
    audio_open = true;
    return 0;
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc)
{
    if (src == nullptr) {
        set_error("Mix_LoadWAV_RW with NULL src");
        return nullptr;
    }
    std::vector<Uint8> bytes;
    const bool read = read_whole(src, freesrc != 0, bytes);
    if (!read) {
        return nullptr;
    }
    if (!audio_open) {
        set_error("Audio device hasn't been opened");
        return nullptr;
    }
    PcmWav wav;
    int sound = -1;
    if (find_pcm_wav(bytes, wav)) {
        const std::vector<float> samples = planar_samples(bytes, wav);
        sound = page_make_sound(wav.channels, wav.rate, samples.data(), static_cast<int>(wav.frames));
    } else {
        sound = page_decode_sound(bytes.data(), static_cast<int>(bytes.size()));
    }
    if (sound < 0) {
        set_error("Unrecognized audio format");
        return nullptr;
    }
    return new Mix_Chunk{sound};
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
    // The game plays each cue once on the one channel it names.
    if (channel < 0 || channel >= MIX_CHANNELS) {
        set_error("Mix_PlayChannelTimed: channel %d; this build plays on a channel named, 0 to %d", channel,
                  MIX_CHANNELS - 1);
        return -1;
    }
    if (loops != 0) {
        set_error("Mix_PlayChannelTimed: loops %d; this build plays a sound once (loops 0)", loops);
        return -1;
    }
    if (ticks != -1) {
        set_error("Mix_PlayChannelTimed: a limit of %d ms; this build plays a sound whole (ticks -1)", ticks);
        return -1;
    }
    page_play_sound(channel, chunk->sound);
    return channel;
}

}  // extern "C"
