// The asset generator's shared pieces: the makers, and the file encoding they use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Each prints what went wrong and returns false on any failure.
bool make_pictures(const std::filesystem::path& images_dir, const std::string& font_location);
bool make_sounds(const std::filesystem::path& sounds_dir);
// The desktop icons, as icons_dir/<size>x<size>/noughts.png; they need no fonts.
bool make_icons(const std::filesystem::path& icons_dir);

// BMP and WAV headers are little-endian whatever the machine.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t value);
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value);
bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// An 8-bit RGBA PNG of rows top to bottom, four bytes a pixel; empty, with the
// reason printed, when libpng fails.
std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgba);
