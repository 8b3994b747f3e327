// The seven sounds: note tables, a small additive synthesizer and a 16-bit stereo WAV writer.
#include "assets.hpp"

#include "presentation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>
#include <vector>

namespace {

constexpr int RATE = AUDIO_FREQUENCY;
constexpr int CHANNELS = AUDIO_CHANNELS;
constexpr int BITS = 16;
constexpr double FULL_SCALE = 32767.0;
constexpr double RELEASE_SECONDS = 0.012;  // every note fades out over this, so none ends in a click

// Equal-tempered pitches, written out so no library rounding can change a byte.
constexpr double A2 = 110.000;
constexpr double E4 = 329.628;
constexpr double G4 = 391.995;
constexpr double A4 = 440.000;
constexpr double C5 = 523.251;
constexpr double E5 = 659.255;
constexpr double G5 = 783.991;
constexpr double B5 = 987.767;
constexpr double C6 = 1046.502;
constexpr double D6 = 1174.659;
constexpr double E6 = 1318.510;
constexpr double G6 = 1567.982;

// Relative strengths of the first six partials.
struct Timbre {
    double partials[6];
};

constexpr Timbre BELL = {{1.0, 0.32, 0.10, 0.05, 0.0, 0.0}};
constexpr Timbre BRIGHT = {{1.0, 0.40, 0.22, 0.08, 0.04, 0.0}};
constexpr Timbre ROUND = {{1.0, 0.12, 0.03, 0.0, 0.0, 0.0}};
constexpr Timbre BRASS = {{1.0, 0.62, 0.42, 0.26, 0.16, 0.09}};
constexpr Timbre BUZZ = {{1.0, 0.50, 0.33, 0.25, 0.20, 0.16}};
constexpr Timbre SOFT = {{1.0, 0.22, 0.07, 0.0, 0.0, 0.0}};

// One note: when, how long, its pitch (gliding to `glide_to` if that is not
// zero), its level and stereo position (-1 left .. 1 right), its colour, and
// its envelope: a smooth attack, then (1 - t/length)^decay_power.
struct Note {
    double start;
    double length;
    double pitch;
    double glide_to;
    double level;
    double pan;
    const Timbre* timbre;
    double attack;
    int decay_power;
};

constexpr Note INTRO[] = {
    {0.00, 0.30, C5, 0, 0.9, -0.30, &BELL, 0.004, 3},
    {0.14, 0.30, E5, 0, 0.9, -0.10, &BELL, 0.004, 3},
    {0.28, 0.30, G5, 0, 0.9, 0.10, &BELL, 0.004, 3},
    {0.42, 0.48, C6, 0, 1.0, 0.30, &BELL, 0.004, 3},
};

constexpr Note START[] = {
    {0.00, 0.12, G5, 0, 0.8, -0.30, &BRIGHT, 0.003, 2},
    {0.05, 0.12, B5, 0, 0.8, -0.10, &BRIGHT, 0.003, 2},
    {0.10, 0.12, D6, 0, 0.8, 0.10, &BRIGHT, 0.003, 2},
    {0.15, 0.18, G6, 0, 0.9, 0.30, &BRIGHT, 0.003, 2},
};

// A cross is a bright, falling tick; a nought a rounder, lower knock.
constexpr Note X_TAP[] = {
    {0.00, 0.09, E6, D6, 1.0, -0.15, &BRIGHT, 0.002, 4},
};

constexpr Note O_TAP[] = {
    {0.00, 0.13, A4, G4, 1.0, 0.15, &ROUND, 0.005, 3},
};

// Two voices a few hertz apart beat against each other: a refusal.
constexpr Note BADSPOT[] = {
    {0.00, 0.26, A2, 0, 1.0, -0.10, &BUZZ, 0.006, 1},
    {0.00, 0.26, A2 * 1.03, 0, 0.8, 0.10, &BUZZ, 0.006, 1},
};

constexpr Note WIN[] = {
    {0.00, 0.12, G4, 0, 0.8, -0.20, &BRASS, 0.008, 1},
    {0.13, 0.12, C5, 0, 0.8, -0.10, &BRASS, 0.008, 1},
    {0.26, 0.12, E5, 0, 0.8, 0.10, &BRASS, 0.008, 1},
    {0.39, 0.20, G5, 0, 0.9, 0.20, &BRASS, 0.008, 1},
    {0.60, 0.10, E5, 0, 0.7, 0.00, &BRASS, 0.008, 1},
    {0.72, 0.50, C5, 0, 0.4, -0.25, &BRASS, 0.010, 2},
    {0.72, 0.50, E5, 0, 0.4, -0.08, &BRASS, 0.010, 2},
    {0.72, 0.50, G5, 0, 0.4, 0.08, &BRASS, 0.010, 2},
    {0.72, 0.50, C6, 0, 0.4, 0.25, &BRASS, 0.010, 2},
};

constexpr Note DRAW[] = {
    {0.00, 0.26, A4, 0, 1.0, -0.15, &SOFT, 0.006, 2},
    {0.28, 0.34, E4, 0, 1.0, 0.15, &SOFT, 0.006, 2},
};

// Each sound's file is the game's own (SOUND_ASSETS); this adds only its notes.
struct Sound {
    Mix_Chunk* SoundSet::*field;
    std::span<const Note> notes;
    double peak;  // the loudest sample, as a fraction of full scale
};

const Sound SOUNDS[] = {
    {&SoundSet::intro, INTRO, 0.70},  {&SoundSet::start, START, 0.60},     {&SoundSet::x, X_TAP, 0.55},
    {&SoundSet::o, O_TAP, 0.60},      {&SoundSet::badspot, BADSPOT, 0.50}, {&SoundSet::win, WIN, 0.72},
    {&SoundSet::draw, DRAW, 0.60},
};
static_assert(std::size(SOUNDS) == std::size(SOUND_ASSETS), "notes for every sound the game loads");

// sin(2 pi cycles) from multiplications and additions alone, so the samples
// come out the same whatever maths library the machine has.
double sine_of_cycles(double cycles)
{
    double x = cycles - std::floor(cycles);  // 0 .. 1
    if (x >= 0.5) {
        x -= 1.0;  // -0.5 .. 0.5
    }
    if (x > 0.25) {
        x = 0.5 - x;
    } else if (x < -0.25) {
        x = -0.5 - x;  // now -0.25 .. 0.25, the same sine
    }
    const double y = 2.0 * 3.14159265358979323846 * x;
    const double y2 = y * y;
    // Taylor series to y^13: better than 1e-9 on this range.
    double sum = 1.0;
    for (int k = 13; k >= 3; k -= 2) {
        sum = 1.0 - y2 / static_cast<double>(k * (k - 1)) * sum;
    }
    return y * sum;
}

double smooth_step(double x)
{
    const double t = std::clamp(x, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double envelope(const Note& note, double t)
{
    const double attack = smooth_step(t / note.attack);
    const double release = smooth_step((note.length - t) / RELEASE_SECONDS);
    double decay = 1.0;
    for (int i = 0; i < note.decay_power; ++i) {
        decay *= 1.0 - t / note.length;
    }
    return attack * release * decay;
}

long seconds_to_frames(double seconds)
{
    return std::lround(seconds * RATE);
}

// Adds one note into the left and right mix buffers.
void add_note(const Note& note, std::vector<double>& left, std::vector<double>& right)
{
    const long first = seconds_to_frames(note.start);
    const long frames = seconds_to_frames(note.length);
    const double left_gain = note.level * (1.0 - std::max(note.pan, 0.0));
    const double right_gain = note.level * (1.0 + std::min(note.pan, 0.0));
    double cycles = 0.0;
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double u = t / note.length;
        const double pitch = note.glide_to > 0.0 ? note.pitch + (note.glide_to - note.pitch) * u : note.pitch;
        double value = 0.0;
        for (int p = 0; p < 6; ++p) {
            const double strength = note.timbre->partials[p];
            if (strength > 0.0 && pitch * (p + 1) < RATE / 2.0) {
                value += strength * sine_of_cycles(cycles * (p + 1));
            }
        }
        value *= envelope(note, t);
        left[static_cast<std::size_t>(first + i)] += value * left_gain;
        right[static_cast<std::size_t>(first + i)] += value * right_gain;
        cycles += pitch / RATE;
        cycles -= std::floor(cycles);
    }
}

// Mixes a sound's notes, scales it to its peak and encodes it as a canonical
// 44-byte-header PCM WAV.
// RIFF's four-letter tags, as bytes.
void put_tag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (const char* c = tag; *c != '\0'; ++c) {
        out.push_back(static_cast<std::uint8_t>(*c));
    }
}

std::vector<std::uint8_t> render_wav(const Sound& sound)
{
    long frames = 0;
    for (const Note& note : sound.notes) {
        frames = std::max(frames, seconds_to_frames(note.start) + seconds_to_frames(note.length));
    }
    std::vector<double> left(static_cast<std::size_t>(frames), 0.0);
    std::vector<double> right(static_cast<std::size_t>(frames), 0.0);
    for (const Note& note : sound.notes) {
        add_note(note, left, right);
    }

    double loudest = 0.0;
    for (long i = 0; i < frames; ++i) {
        loudest = std::max({loudest, std::abs(left[static_cast<std::size_t>(i)]),
                            std::abs(right[static_cast<std::size_t>(i)])});
    }
    const double scale = loudest > 0.0 ? sound.peak * FULL_SCALE / loudest : 0.0;

    constexpr std::uint32_t BLOCK_ALIGN = CHANNELS * BITS / 8;
    const std::uint32_t data_size = static_cast<std::uint32_t>(frames) * BLOCK_ALIGN;
    std::vector<std::uint8_t> out;
    put_tag(out, "RIFF");
    put_u32(out, 36 + data_size);
    put_tag(out, "WAVEfmt ");
    put_u32(out, 16);  // fmt chunk size
    put_u16(out, 1);   // PCM
    put_u16(out, CHANNELS);
    put_u32(out, RATE);
    put_u32(out, RATE * BLOCK_ALIGN);
    put_u16(out, BLOCK_ALIGN);
    put_u16(out, BITS);
    put_tag(out, "data");
    put_u32(out, data_size);
    for (long i = 0; i < frames; ++i) {
        for (const std::vector<double>* channel : {&left, &right}) {
            const long sample = std::lround((*channel)[static_cast<std::size_t>(i)] * scale);
            put_u16(out, static_cast<std::uint32_t>(sample) & 0xFFFF);
        }
    }
    return out;
}

}  // namespace

bool make_sounds(const std::filesystem::path& sounds_dir)
{
    for (const Sound& sound : SOUNDS) {
        const SoundAsset* asset = std::find_if(std::begin(SOUND_ASSETS), std::end(SOUND_ASSETS),
                                               [&](const SoundAsset& each) { return each.field == sound.field; });
        if (!write_file(sounds_dir / std::filesystem::path(asset->path).filename(), render_wav(sound))) {
            return false;
        }
    }
    return true;
}
