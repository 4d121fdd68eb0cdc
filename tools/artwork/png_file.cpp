/*
 * Enlarges a picture of palette indices and writes it as an 8-bit indexed PNG through libpng. The
 * buffers are built before the jump point is set, so a libpng error jumps over no C++ destructor.
 * On return the destructors release the libpng structures first and then close the file.
 */
#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace voxar::artwork {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports errors through longjmp; the handlers here record them and the caller checks.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // libpng accepts null structures here, so a start that failed halfway is cleaned up too.
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

// zoom must be at least 1, as it divides, and pixels must hold width x height bytes, row by row.
bool WritePng(const std::string& path, std::span<const uint8_t> pixels, int width, int height,
              int zoom, const Palette& palette, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    PngWrite write;
    // With null handlers libpng prints its message to stderr and jumps to the point set by setjmp
    // below.
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (write.png != nullptr) write.info = png_create_info_struct(write.png);
    if (write.png == nullptr || write.info == nullptr) {
        error = "libpng could not start";
        return false;
    }
    std::vector<png_color> colours(256);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = {AsShown(palette[3 * i]), AsShown(palette[3 * i + 1]),
                      AsShown(palette[3 * i + 2])};
    const auto zoomed_width = static_cast<size_t>(width * zoom);
    std::vector<uint8_t> zoomed(zoomed_width * static_cast<size_t>(height * zoom));
    // Each source pixel fills a zoom x zoom square: at width 320 and zoom 3, output x 4, y 7 reads
    // index 2 x 320 + 1 = 641.
    for (size_t y = 0; y < static_cast<size_t>(height * zoom); ++y)
        for (size_t x = 0; x < zoomed_width; ++x)
            zoomed[y * zoomed_width + x] =
                pixels[y / static_cast<size_t>(zoom) * static_cast<size_t>(width) +
                       x / static_cast<size_t>(zoom)];
    // The rows point into zoomed, which must stay alive and keep its size until the write ends.
    std::vector<png_bytep> rows(static_cast<size_t>(height * zoom));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = zoomed.data() + y * zoomed_width;

    if (setjmp(png_jmpbuf(write.png))) {
        error = "libpng failed writing " + path;
        return false;
    }
    png_init_io(write.png, file.get());
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(width * zoom),
                 static_cast<png_uint_32>(height * zoom), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(write.png, write.info, colours.data(), static_cast<int>(colours.size()));
    png_set_rows(write.png, write.info, rows.data());
    png_write_png(write.png, write.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace voxar::artwork
