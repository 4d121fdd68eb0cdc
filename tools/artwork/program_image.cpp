#include "program_image.h"

#include <cstdio>
#include <string_view>

namespace voxar::artwork {

namespace {

constexpr uint32_t kHeaderBytes = 32;  // two paragraphs: the 28 header bytes, padded
constexpr std::string_view kMessage = "VOXAR 2.4 RUNS ON ITS OWN EMULATED PC.\r\n$";

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::vector<uint8_t> DosStub(uint32_t size) {
    std::vector<uint8_t> stub(size, 0);
    stub[0] = 'M';
    stub[1] = 'Z';
    PutWord(stub, 2, size % 512);          // bytes in the last 512-byte page (0: a full page)
    PutWord(stub, 4, (size + 511) / 512);  // pages of the load image, header included
    PutWord(stub, 6, 0);                   // no relocations
    PutWord(stub, 8, kHeaderBytes / 16);   // header paragraphs
    PutWord(stub, 10, 0x10);               // 256 bytes of stack after the image
    PutWord(stub, 12, 0xFFFF);
    PutWord(stub, 14, (size - kHeaderBytes) / 16);  // SS: just after the code
    PutWord(stub, 16, 0x0100);                      // SP
    PutWord(stub, 20, 0);                           // IP
    PutWord(stub, 22, 0);                           // CS
    PutWord(stub, 24, 0x1C);                        // relocation table offset (empty)

    // push cs; pop ds; mov dx, message; mov ah, 9; int 21h; mov ax, 4C01h; int 21h
    constexpr uint8_t kCodeBytes = 14;
    const uint8_t code[kCodeBytes] = {0x0E, 0x1F, 0xBA, kCodeBytes, 0x00, 0xB4, 0x09,
                                      0xCD, 0x21, 0xB8, 0x01,       0x4C, 0xCD, 0x21};
    size_t at = kHeaderBytes;
    for (uint8_t byte : code)
        stub[at++] = byte;
    for (char character : kMessage)
        stub[at++] = static_cast<uint8_t>(character);
    return stub;
}

std::string ProgramImageSource(std::span<const uint8_t> image, uint32_t checksum) {
    std::string source =
        "// Generated at build time by tools/artwork (voxar_artwork): do not edit.\n"
        "#include \"ui/program_image/program_image.h\"\n\n"
        "namespace voxar::ui {\n\nnamespace {\n\n";
    char line[64];
    std::snprintf(line, sizeof line, "constexpr uint8_t kImage[%zu] = {", image.size());
    source += line;
    for (size_t i = 0; i < image.size(); ++i) {
        source += i % 16 == 0 ? "\n    " : " ";
        std::snprintf(line, sizeof line, "0x%02X,", image[i]);
        source += line;
    }
    source += "\n};\n\n}  // namespace\n\n";
    source += "std::span<const uint8_t> ProgramImage() { return kImage; }\n\n";
    std::snprintf(line, sizeof line, "uint32_t ProgramImageChecksum() { return 0x%08Xu; }\n",
                  checksum);
    source += line;
    source += "\n}  // namespace voxar::ui\n";
    return source;
}

}  // namespace voxar::artwork
