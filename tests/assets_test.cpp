// Checks the committed pictures and sounds against what the game's layout, dimming and mixer rely on.
#include "emulator.hpp"
#include "surface_pixel.hpp"

#include "presentation.hpp"
#include "table_entry.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tests need no display and no sound card.
class HeadlessSdl : public ::testing::Environment {
public:
    // Runs before the first test, so the drivers are chosen before SDL starts. The last argument,
    // 0, keeps a driver already set in the environment, which lets someone run the tests on a real
    // device.
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void TearDown() override { SDL_Quit(); }
};

// The variable exists for its initialiser, which registers the environment before the tests run.
// GoogleTest takes ownership of the object, so nothing here may delete it.
const ::testing::Environment* const headless_sdl = ::testing::AddGlobalTestEnvironment(new HeadlessSdl);

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Gives an empty pointer when loading fails, with the reason left in SDL_GetError, so callers test
// for null first. Asset paths are relative: the tests must run from the directory that holds
// images and sounds.
Surface load_bmp(const char* path)
{
    return Surface(SDL_LoadBMP(path), SDL_FreeSurface);
}

struct Rgb {
    int r;
    int g;
    int b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The sum of the three channels' distances, from 0 to 765. Between rgb(200, 200, 200) and rgb(170,
// 170, 160) it is 30 + 30 + 40 = 100, just enough to count as clearly different.
int difference(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Splits a packed value with red on top: 0x102030 becomes rgb(16, 32, 48). Red is shifted but not
// masked, so the bits above it must be zero.
Rgb pixel(const SDL_Surface* surface, int x, int y)
{
    const Uint32 rgb = surface_rgb(surface, x, y);
    return Rgb{static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xff), static_cast<int>(rgb & 0xff)};
}

const ImageAsset& image_asset(SDL_Surface* ImageSet::*field)
{
    return picture_entry(field);
}

// The first face of the grid: every face must look like it, pixel for pixel,
// because the same mark pictures are drawn over all nine.
Rgb first_face(const SDL_Surface* grid, int x, int y)
{
    // Wrapping by the pitch maps a face pixel to its counterpart in the top-left face: x = 100
    // becomes 16.
    return pixel(grid, x % CELL_PITCH, y % CELL_PITCH);
}

// Both coordinates must fall in the first 72 pixels of their pitch. Along one axis the faces are 0
// to 71, 84 to 155 and 168 to 239, so the grid has lines between faces but none round the outside.
bool in_face(int x, int y)
{
    return x % CELL_PITCH < CELL_FACE && y % CELL_PITCH < CELL_FACE;
}

// Counts the pixels that fail a check and remembers the first, for the message.
struct Mismatches {
    int count = 0;
    std::string first;

    void note(int x, int y, const Rgb& expected, const Rgb& actual, const char* what)
    {
        // Every call counts, but only the first builds the text, so a wholly wrong picture still
        // gives one short message.
        if (count++ == 0) {
            first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") expected " + what + " " +
                    ::testing::PrintToString(expected) + ", got " + ::testing::PrintToString(actual);
        }
    }
};

// The game dims with black rows; a near-black pixel would not look dimmed.
constexpr int NEAR_BLACK = 48;

// Line pixels must stand out from the faces beside them.
constexpr int CLEAR_DIFFERENCE = 96;

// A picture that fails to load or has another depth is reported and skipped, so one run shows the
// faults of all the pictures.
TEST(Pictures, LoadAtTheirPlaceInTheLayoutAs24BitWithNothingNearBlack)
{
    for (const ImageAsset& asset : IMAGE_ASSETS) {
        SCOPED_TRACE(asset.path);
        const Surface image = load_bmp(asset.path);
        if (image == nullptr) {
            ADD_FAILURE() << "SDL_LoadBMP: " << SDL_GetError();
            continue;
        }
        EXPECT_EQ(image->w, asset.width);
        EXPECT_EQ(image->h, asset.height);
        EXPECT_EQ(image->format->BitsPerPixel, 24);
        if (image->format->BitsPerPixel != 24) {
            continue;
        }
        int dark = 0;
        std::string first;
        for (int y = 0; y < image->h; ++y) {
            for (int x = 0; x < image->w; ++x) {
                const Rgb c = pixel(image.get(), x, y);
                // The brightest channel decides: rgb(10, 10, 47) is near black, while rgb(0, 0,
                // 48) is not. The counter stands last in the condition so that it rises for dark
                // pixels alone.
                if (std::max({c.r, c.g, c.b}) < NEAR_BLACK && dark++ == 0) {
                    first = ::testing::PrintToString(c) + " at (" + std::to_string(x) + ", " +
                            std::to_string(y) + ")";
                }
            }
        }
        EXPECT_EQ(dark, 0) << "near-black pixels, the first " << first;
    }
}

TEST(Grid, LinesFillExactlyTheStripsBetweenNineIdenticalFaces)
{
    const Surface grid = load_bmp(image_asset(&ImageSet::grid).path);
    // These checks end the test on failure, because the loops below read GRID_SIZE pixels each way
    // from the surface.
    ASSERT_NE(grid, nullptr) << SDL_GetError();
    ASSERT_EQ(grid->format->BitsPerPixel, 24);
    ASSERT_EQ(grid->w, GRID_SIZE);
    ASSERT_EQ(grid->h, GRID_SIZE);

    Mismatches faces;
    Mismatches lines;
    for (int y = 0; y < GRID_SIZE; ++y) {
        for (int x = 0; x < GRID_SIZE; ++x) {
            const Rgb actual = pixel(grid.get(), x, y);
            if (in_face(x, y)) {
                const Rgb expected = first_face(grid.get(), x, y);
                if (actual != expected) {
                    faces.note(x, y, expected, actual, "the first face's");
                }
                continue;
            }
            // The nearest pixel of the face this strip borders.
            const int face_x = std::min(x % CELL_PITCH, CELL_FACE - 1);
            // Clamping lands on the top-left face's last row or column: (75, 100) wraps to (75,
            // 16) and is compared with (71, 16). That face can stand in for the strip's real
            // neighbour because the faces are required to be identical.
            const int face_y = std::min(y % CELL_PITCH, CELL_FACE - 1);
            const Rgb face = pixel(grid.get(), face_x, face_y);
            if (difference(actual, face) < CLEAR_DIFFERENCE) {
                lines.note(x, y, face, actual, "grid line, clearly unlike the face");
            }
        }
    }
    EXPECT_EQ(faces.count, 0) << "face pixels unlike the first face, the first " << faces.first;
    EXPECT_EQ(lines.count, 0) << "line pixels that look like face, the first " << lines.first;
}

// Marks are compared with the top-left face only; the grid test is what extends the result to the
// other eight. The outermost ring of pixels must match exactly, while the inside needs enough
// clearly different pixels for the mark to be seen.
TEST(Marks, EdgesCarryTheGridFaceExactlyAndTheMarkShows)
{
    const Surface grid = load_bmp(image_asset(&ImageSet::grid).path);
    ASSERT_NE(grid, nullptr) << SDL_GetError();
    ASSERT_EQ(grid->format->BitsPerPixel, 24);

    for (SDL_Surface* ImageSet::*field : {&ImageSet::x, &ImageSet::o}) {
        const ImageAsset& asset = image_asset(field);
        SCOPED_TRACE(asset.path);
        const Surface mark = load_bmp(asset.path);
        // The null test comes first because the others read the surface. The size must match
        // before the loops run, since they read CELL_FACE pixels each way.
        if (mark == nullptr || mark->format->BitsPerPixel != 24 || mark->w != CELL_FACE ||
            mark->h != CELL_FACE) {
            ADD_FAILURE() << "not a " << CELL_FACE << "x" << CELL_FACE << " 24-bit picture";
            continue;
        }
        Mismatches edge;
        int marked = 0;
        for (int y = 0; y < CELL_FACE; ++y) {
            for (int x = 0; x < CELL_FACE; ++x) {
                const Rgb face = pixel(grid.get(), x, y);
                const Rgb actual = pixel(mark.get(), x, y);
                const bool on_edge = x == 0 || y == 0 || x == CELL_FACE - 1 || y == CELL_FACE - 1;
                if (on_edge && actual != face) {
                    edge.note(x, y, face, actual, "the face's");
                }
                if (difference(actual, face) >= CLEAR_DIFFERENCE) {
                    ++marked;
                }
            }
        }
        EXPECT_EQ(edge.count, 0) << "edge pixels that would show a seam, the first " << edge.first;
        // A bold mark covers well over a tenth of its cell.
        EXPECT_GT(marked, CELL_FACE * CELL_FACE / 10) << "pixels clearly unlike the face";
    }
}

// The fields of a canonical 44-byte PCM WAV header.
struct WavHeader {
    // Stays false for a file too short to hold a header, and the other fields then stay zero.
    bool canonical = false;
    int format = 0;
    int channels = 0;
    int rate = 0;
    int byte_rate = 0;
    int block_align = 0;
    int bits = 0;
    std::uint32_t data_size = 0;
};

constexpr std::size_t WAV_HEADER_SIZE = 44;

// A file that cannot be opened gives an empty vector rather than an error. The callers count on
// that: a WAV then fails as not canonical, and a committed file is reported as absent.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Works from the highest byte down, so the bytes 44 AC 00 00 give 0xAC44, which is 44100. The
// caller makes sure that all the bytes exist, and size is at most 4 to fit the result.
std::uint32_t little_endian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// Compares exactly four bytes with no terminator, which is why the format tag is written with its
// trailing space.
bool tag_at(const std::vector<std::uint8_t>& bytes, std::size_t at, const char* tag)
{
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

WavHeader parse_wav_header(const std::vector<std::uint8_t>& bytes)
{
    WavHeader header;
    if (bytes.size() < WAV_HEADER_SIZE) {
        return header;
    }
    // The RIFF size counts all but the file's first 8 bytes, so a cut or padded file fails here. A
    // format chunk of 16 bytes is what puts the data tag at 36 and the samples at 44.
    header.canonical = tag_at(bytes, 0, "RIFF") && little_endian(bytes, 4, 4) == bytes.size() - 8 &&
                       tag_at(bytes, 8, "WAVE") && tag_at(bytes, 12, "fmt ") &&
                       little_endian(bytes, 16, 4) == 16 && tag_at(bytes, 36, "data");
    header.format = static_cast<int>(little_endian(bytes, 20, 2));
    header.channels = static_cast<int>(little_endian(bytes, 22, 2));
    header.rate = static_cast<int>(little_endian(bytes, 24, 4));
    header.byte_rate = static_cast<int>(little_endian(bytes, 28, 4));
    header.block_align = static_cast<int>(little_endian(bytes, 32, 2));
    header.bits = static_cast<int>(little_endian(bytes, 34, 2));
    header.data_size = little_endian(bytes, 40, 4);
    return header;
}

constexpr int WAV_PCM = 1;
constexpr double SHORTEST_CUE_SECONDS = 0.05;
constexpr double LONGEST_CUE_SECONDS = 1.5;
constexpr double ALL_CUES_SECONDS = 4.0;
// Multiplying before dividing keeps the precision: the limit is 29490, and the quiet limit below
// is 327.
constexpr int LOUDEST_SAMPLE = 32767 * 9 / 10;  // headroom: nothing near clipping
constexpr int QUIET_EDGE_SAMPLE = 32767 / 100;  // a cue starts and ends near silence

// Opens the mixer exactly as the game does.
class Sounds : public ::testing::Test {
protected:
    // A failed assertion here skips the test's body but not TearDown, so opened is set last to
    // tell TearDown whether there is a mixer to close.
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(AUDIO_FREQUENCY, AUDIO_FORMAT, AUDIO_CHANNELS, AUDIO_CHUNK_SIZE), 0)
            << Mix_GetError();
        opened = true;
    }
    void TearDown() override
    {
        if (opened) {
            Mix_CloseAudio();
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool opened = false;
};

TEST_F(Sounds, LoadInTheMixersOwnFormatWithSaneLengthsAndHeadroom)
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // Zero means that the mixer is not open. The values are what the device really got, which the
    // comparison of loaded lengths further down depends on.
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0) << Mix_GetError();
    EXPECT_EQ(frequency, AUDIO_FREQUENCY);
    EXPECT_EQ(format, AUDIO_FORMAT);
    EXPECT_EQ(channels, AUDIO_CHANNELS);

    // AUDIO_S16LSB is 0x8010, whose low byte is 16, so a stereo frame takes 2 * 16 / 8 = 4 bytes.
    const int bits = AUDIO_FORMAT & 0xFF;  // SDL keeps the sample size in the low byte
    const int frame_bytes = AUDIO_CHANNELS * bits / 8;
    double total_seconds = 0.0;
    for (const SoundAsset& asset : SOUND_ASSETS) {
        SCOPED_TRACE(asset.path);
        const std::vector<std::uint8_t> bytes = read_file(asset.path);
        const WavHeader header = parse_wav_header(bytes);
        ASSERT_TRUE(header.canonical) << "not a canonical 44-byte-header WAV (" << bytes.size() << " bytes)";
        EXPECT_EQ(header.format, WAV_PCM);
        EXPECT_EQ(header.channels, AUDIO_CHANNELS);
        EXPECT_EQ(header.rate, AUDIO_FREQUENCY);
        EXPECT_EQ(header.bits, bits);
        EXPECT_EQ(header.block_align, frame_bytes);
        EXPECT_EQ(header.byte_rate, AUDIO_FREQUENCY * frame_bytes);
        // Fatal, unlike the format checks above, because the sample loop trusts this size to stay
        // inside the bytes read. The next check makes sure that the data ends on a whole frame.
        ASSERT_EQ(header.data_size, bytes.size() - WAV_HEADER_SIZE);
        ASSERT_EQ(header.data_size % static_cast<std::uint32_t>(frame_bytes), 0u);

        // One second is 44100 * 4 = 176400 bytes, so 88200 bytes of data last half a second.
        const double seconds = static_cast<double>(header.data_size) / (AUDIO_FREQUENCY * frame_bytes);
        EXPECT_GE(seconds, SHORTEST_CUE_SECONDS);
        EXPECT_LE(seconds, LONGEST_CUE_SECONDS);
        total_seconds += seconds;

        // Signed 16-bit samples: a comfortable peak, and quiet ends so no cue clicks.
        const std::size_t samples = header.data_size / 2;
        int peak = 0;
        for (std::size_t i = 0; i < samples; ++i) {
            // The cast restores the sign: 0xFFFF reads as -1, not 65535. The absolute value is
            // then taken as an int, where the 32768 of the lowest sample fits.
            const auto sample = static_cast<std::int16_t>(little_endian(bytes, WAV_HEADER_SIZE + 2 * i, 2));
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
            // Samples of the channels alternate, so the first and last two samples are the first
            // and last frame, one for each side.
            const bool at_edge = i < static_cast<std::size_t>(AUDIO_CHANNELS) ||
                                 i >= samples - static_cast<std::size_t>(AUDIO_CHANNELS);
            if (at_edge) {
                EXPECT_LE(std::abs(static_cast<int>(sample)), QUIET_EDGE_SAMPLE) << "sample " << i;
            }
        }
        EXPECT_LE(peak, LOUDEST_SAMPLE);

        Mix_Chunk* chunk = Mix_LoadWAV(asset.path);
        if (chunk == nullptr) {
            ADD_FAILURE() << "Mix_LoadWAV: " << Mix_GetError();
            continue;
        }
        // Same length after loading: the mixer had nothing to convert.
        EXPECT_EQ(chunk->alen, header.data_size);
        Mix_FreeChunk(chunk);
    }
    EXPECT_LT(total_seconds, ALL_CUES_SECONDS);
}

// Where the build tells us where the generator is, check that it still makes
// exactly the files we ship.
TEST(Generator, RemakesTheCommittedFilesByteForByte)
{
#ifndef NOUGHTS_MAKE_ASSETS
    GTEST_SKIP() << "built without NOUGHTS_MAKE_ASSETS, the generator's path";
#else
    // The template must end in the six X characters; mkdtemp replaces them in place and creates
    // the directory, so pattern holds the real path only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "noughts-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    const std::filesystem::path out = pattern;
    // A scope guard, not an owner: its deleter removes the directory tree whichever way the test
    // ends, a failed assertion included. It is declared after out and so is destroyed while out
    // still exists.
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> cleanup(
        &out, [](const std::filesystem::path* dir) { std::filesystem::remove_all(*dir); });
    std::string command;
    // Each word is quoted so that a path with spaces reaches the shell as one argument.
    for (const std::string& word : program_command(NOUGHTS_MAKE_ASSETS)) {
        command += "\"" + word + "\" ";
    }
    command += "\"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::vector<const char*> paths;
    for (const ImageAsset& asset : IMAGE_ASSETS) {
        paths.push_back(asset.path);
    }
    for (const SoundAsset& asset : SOUND_ASSETS) {
        paths.push_back(asset.path);
    }
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const std::vector<std::uint8_t> committed = read_file(path);
        // The generator has to lay its files out under the directory as the tables name them. One
        // it did not make reads as empty and fails the size check.
        const std::vector<std::uint8_t> made = read_file(out / path);
        if (committed.empty()) {
            ADD_FAILURE() << "no committed file";
            continue;
        }
        EXPECT_EQ(made.size(), committed.size());
        // The search stops at the end of the shorter file, so both iterators must have reached
        // their ends. If 100 bytes were made of a committed 120 and all agree, the test still
        // fails, at byte 100.
        const auto [at_made, at_committed] = std::mismatch(made.begin(), made.end(), committed.begin(), committed.end());
        EXPECT_TRUE(at_made == made.end() && at_committed == committed.end())
            << "first difference at byte " << (at_made - made.begin());
    }
#endif
}

// The install rules ship the files that the build read from the game's
// header (cmake/game_assets.cmake); they must be the ones the compiled tables
// load, all of them and in order, so no row can be written in a form the
// build's reading misses.
TEST(Listing, TheBuildReadsEveryFileOfTheGamesTables)
{
    // Pictures first, then sounds: the final comparison is of whole vectors, so order and number
    // count as well as the names.
    std::vector<std::string> compiled;
    for (const ImageAsset& asset : IMAGE_ASSETS) {
        compiled.emplace_back(asset.path);
    }
    for (const SoundAsset& asset : SOUND_ASSETS) {
        compiled.emplace_back(asset.path);
    }
    std::vector<std::string> read;
    // The build passes its list as one string with commas between the paths, so a path may not
    // itself contain a comma.
    std::istringstream listed(NOUGHTS_ASSET_FILES);
    for (std::string file; std::getline(listed, file, ',');) {
        read.push_back(file);
    }
    EXPECT_EQ(compiled, read);
}

}  // namespace
