// voxar_artwork: draws the main and widget pictures from the screen layout and writes the
// program image "VOXAR2_4.EXE" (DOS stub + two PICTA blocks), the C++ source that embeds it,
// and one review PNG per picture (three times enlarged). With --icons it writes the desktop icon
// instead: the logo's mark at each hicolor size, enlarged by whole pixels.
//
//   voxar_artwork IMAGE.EXE IMAGE_SOURCE.cpp MAIN.png WIDGET.png
//   voxar_artwork --icons DIR      DIR/voxar-16.png ... DIR/voxar-256.png
#include <zlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/png_writer.h"
#include "logo.h"
#include "palette.h"
#include "picta.h"
#include "pictures.h"
#include "program_image.h"
#include "ui/program_image/program_image.h"

namespace {

bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// The review images are enlarged three times, crisp pixels, so the tiny font reads on a modern
// display; their palette is what the loader puts into the DAC.
constexpr int kReviewZoom = 3;

bool WriteReviewPng(const std::string& path, const voxar::artwork::Canvas& picture,
                    const voxar::artwork::Palette& palette, std::string& error) {
    using voxar::artwork::Canvas;
    constexpr int kWidth = Canvas::kWidth * kReviewZoom;
    constexpr int kHeight = Canvas::kHeight * kReviewZoom;
    std::vector<uint8_t> zoomed(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            zoomed[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] =
                picture.at(x / kReviewZoom, y / kReviewZoom);
    voxar::pc::Vga::Palette dac{};
    for (size_t i = 0; i < dac.size(); ++i)
        dac[i] = static_cast<uint8_t>(palette[i] >> 2);
    return voxar::host::WriteIndexedPng(path, zoomed, kWidth, kHeight, dac, error);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "voxar_artwork: %s\n", message.c_str());
    return 1;
}

// The icon sizes a desktop looks for. 48 is three times the mark; every size is a whole multiple.
constexpr std::array<int, 6> kIconSizes = {16, 32, 48, 64, 128, 256};

constexpr bool EverySizeWhole() {
    for (const int size : kIconSizes)
        if (size % voxar::artwork::kLogoMarkSize != 0) return false;
    return true;
}
static_assert(EverySizeWhole());

int WriteIcons(const std::string& folder) {
    using voxar::artwork::Canvas;
    using voxar::artwork::kLogoMarkSize;
    const voxar::artwork::Palette palette = voxar::artwork::BuildPalette();
    Canvas canvas(0);
    voxar::artwork::DrawLogoMark(canvas, {0, 0});
    voxar::pc::Vga::Palette dac{};
    for (size_t i = 0; i < dac.size(); ++i)
        dac[i] = static_cast<uint8_t>(palette[i] >> 2);
    for (const int size : kIconSizes) {
        const int zoom = size / kLogoMarkSize;
        std::vector<uint8_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(size) +
                       static_cast<size_t>(x)] = canvas.at(x / zoom, y / zoom);
        const std::string path = folder + "/voxar-" + std::to_string(size) + ".png";
        std::string error;
        if (!voxar::host::WriteIndexedPng(path, pixels, size, size, dac, error)) return Fail(error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace voxar::artwork;
    if (argc == 3 && std::string(argv[1]) == "--icons") return WriteIcons(argv[2]);
    if (argc != 5)
        return Fail("usage: voxar_artwork IMAGE.EXE IMAGE_SOURCE.cpp MAIN.png WIDGET.png");
    const std::string image_path = argv[1];
    const std::string source_path = argv[2];
    const std::string main_png = argv[3];
    const std::string widget_png = argv[4];

    const Palette palette = BuildPalette();
    const Canvas main_picture = DrawMainPicture();
    const Canvas widget_picture = DrawWidgetPicture();
    // The widget picture carries the same palette; the loader skips it.
    const std::vector<uint8_t> main_block = EncodePicta(main_picture.pixels(), palette);
    const std::vector<uint8_t> widget_block = EncodePicta(widget_picture.pixels(), palette);

    std::vector<uint8_t> image = DosStub(voxar::ui::kPictureOffset);
    image.insert(image.end(), main_block.begin(), main_block.end());
    image.insert(image.end(), widget_block.begin(), widget_block.end());
    // CRC-32 of everything after the stub, as start-up computes it over the file.
    const std::span<const uint8_t> pictures =
        std::span<const uint8_t>(image).subspan(voxar::ui::kPictureOffset);
    const auto checksum = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), pictures.data(), static_cast<uInt>(pictures.size())));

    if (!WriteFile(image_path, image.data(), image.size()))
        return Fail("cannot write " + image_path);
    const std::string source = ProgramImageSource(image, checksum);
    if (!WriteFile(source_path, source.data(), source.size()))
        return Fail("cannot write " + source_path);
    std::string error;
    if (!WriteReviewPng(main_png, main_picture, palette, error) ||
        !WriteReviewPng(widget_png, widget_picture, palette, error))
        return Fail(error);
    std::printf("voxar_artwork: main %zu bytes, widget %zu bytes, image %zu bytes, CRC %08X\n",
                main_block.size(), widget_block.size(), image.size(), checksum);
    return 0;
}
