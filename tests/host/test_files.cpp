/*
 * Gives the host tests throwaway folders, whole-file reads and writes in raw bytes, and a PNG
 * reader. ReadPng goes through a file twice: once over the bytes from ReadFile to list the chunk
 * types, and once through libpng in DecodeInto for size, palette and pixels. Both passes fill the
 * same DecodedPng, which is handed out only if the second succeeds.
 */
#include "test_files.h"

#include <png.h>
#include <stdlib.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace voxar::host::testing {

ScratchFolder::ScratchFolder() {
    // mkdtemp overwrites the six X's in place, so they must end the name and the buffer must be
    // writable.
    std::string name = (std::filesystem::temp_directory_path() / "voxar-host-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = name;
}

ScratchFolder::~ScratchFolder() {
    // With an error code, a failed removal is not thrown out of the destructor, which would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// libpng jumps back here on a damaged file; only plain data lives in this frame.
bool DecodeInto(std::FILE* file, DecodedPng* png_out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    // The identity transform leaves samples as stored, so an 8-bit palette image yields indexes,
    // not colours.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_out->width = png_get_image_width(png, info);
    png_out->height = png_get_image_height(png, info);
    png_out->bit_depth = png_get_bit_depth(png, info);
    png_out->color_type = png_get_color_type(png, info);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            png_out->palette.push_back(colors[i].red);
            png_out->palette.push_back(colors[i].green);
            png_out->palette.push_back(colors[i].blue);
        }
    }
    // The rows belong to the read struct, so they are copied before it is destroyed.
    png_bytepp rows = png_get_rows(png, info);
    size_t row_bytes = png_get_rowbytes(png, info);
    for (uint32_t y = 0; y < png_out->height; ++y)
        png_out->pixels.insert(png_out->pixels.end(), rows[y], rows[y] + row_bytes);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

std::optional<DecodedPng> ReadPng(const std::string& path) {
    std::optional<std::string> bytes = ReadFile(path);
    if (!bytes || bytes->size() < 8) return std::nullopt;
    DecodedPng decoded;
    // Chunks follow the 8-byte signature: length (big-endian), type, data, CRC.
    for (size_t at = 8; at + 8 <= bytes->size();) {
        auto byte = [&](size_t i) { return static_cast<uint8_t>((*bytes)[i]); };
        uint32_t length = static_cast<uint32_t>(byte(at) << 24 | byte(at + 1) << 16 |
                                                byte(at + 2) << 8 | byte(at + 3));
        decoded.chunks.push_back(bytes->substr(at + 4, 4));
        // The 12 covers length, type and CRC: a 13-byte IHDR at 8 puts the next chunk at 33.
        at += 12 + length;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    bool ok = DecodeInto(file, &decoded);
    std::fclose(file);
    if (!ok) return std::nullopt;
    return decoded;
}

}  // namespace voxar::host::testing
