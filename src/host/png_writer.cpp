#include "host/png_writer.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <vector>

#include "hostfs/replacement.h"

namespace voxar::host {

namespace {

// The encoded file collects here; libpng calls back for every piece it makes.
extern "C" void AppendToBuffer(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
extern "C" void NoFlush(png_structp) {}

// libpng reports its errors by longjmp: this function keeps only plain data in its frame so the
// jump skips no destructor.
bool EncodePng(std::vector<uint8_t>* out, png_bytep* rows, int width, int height,
               const png_color* colors, int color_count) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToBuffer, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colors, color_count);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, std::span<const uint8_t> pixels, int width,
                     int height, const pc::Vga::Palette& palette, std::string& error) {
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        error = "no picture to write";
        return false;
    }
    std::array<png_color, 256> colors{};
    for (size_t i = 0; i < colors.size(); ++i) {
        colors[i] = {DacTo8Bit(palette[3 * i]), DacTo8Bit(palette[3 * i + 1]),
                     DacTo8Bit(palette[3 * i + 2])};
    }
    // libpng takes non-const row pointers but only reads through them when writing.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(pixels.data() + y * width);

    // The whole picture is encoded first (about 10 KB), then written in one safe replacement.
    std::vector<uint8_t> encoded;
    if (!EncodePng(&encoded, rows.data(), width, height, colors.data(),
                   static_cast<int>(colors.size()))) {
        error = "cannot encode the picture for " + path;
        return false;
    }
    return hostfs::ReplaceFile(path, encoded, error);
    return true;
}

}  // namespace voxar::host
