/*
 * Carries out a mode change in a fixed order: clear the display memory, switch the VGA, record the
 * mode in the BIOS data area, then tell the frontend if there is one. The frontend is therefore
 * called when memory and data area already match the new mode. Programs get here through the
 * interrupt, while set_mode can also be called directly.
 */
#include "pc/bios_video.h"

#include "pc/bios_data_area.h"
#include "pc/pc.h"

namespace voxar::pc {

void BiosVideo::install() {
    pc_.cpu().set_vector(0x10, pc_.cpu().install_routine([this](Registers& r) { service(r); }));
}

void BiosVideo::set_mode(uint8_t request) {
    // Request 93h splits into mode 13h with memory kept.
    uint8_t mode = request & 0x7F;
    bool keep_memory = (request & 0x80) != 0;
    Memory& m = pc_.memory();
    uint8_t columns = 80;
    if (mode == 0x13) {
        columns = 40;
        if (!keep_memory) {
            auto screen = m.view(Memory::kScreenBase, 0x10000);
            std::fill(screen.begin(), screen.end(), uint8_t{0});
        }
    } else if (!keep_memory) {
        // Text and CGA graphics memory at B800h: blanks with the grey attribute in text modes.
        auto text = m.view(0xB8000, 0x8000);
        // These modes hold pixels in this memory, so they are cleared to zero instead of character
        // and attribute pairs.
        bool graphics = mode == 0x04 || mode == 0x05 || mode == 0x06;
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = graphics ? 0 : (i % 2 == 0 ? 0x20 : 0x07);
    }
    pc_.vga().set_mode(mode);
    m.write8(bda::kSegment, bda::kVideoMode, mode);
    m.write16(bda::kSegment, bda::kScreenColumns, columns);
    m.write16(bda::kSegment, bda::kCrtControllerPort, 0x03D4);
    m.write8(bda::kSegment, bda::kScreenRowsMinusOne, 24);
    if (Frontend* f = pc_.frontend()) f->on_video_mode(mode);
}

void BiosVideo::service(Registers& r) {
    switch (r.ah()) {
        case 0x00:
            set_mode(r.al());
            break;
        case 0x0F:
            r.set_al(pc_.vga().mode());
            // The column count comes from the data area, so a program that changed that word sees
            // its own value.
            r.set_ah(static_cast<uint8_t>(pc_.memory().read16(bda::kSegment, bda::kScreenColumns)));
            Registers::set_high(r.bx, 0);
            break;
        default:
            break;
    }
}

}  // namespace voxar::pc
