// The asset generator's shared pieces: the two makers and the little-endian file writing they use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Both print what went wrong and return false on any failure.
bool make_pictures(const std::filesystem::path& images_dir, const std::string& font_location);
bool make_sounds(const std::filesystem::path& sounds_dir);

// BMP and WAV headers are little-endian whatever the machine.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t value);
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value);
bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
