// demosong OUTDIR: writes the demo song as OUTDIR/ZUZOVIZ.VXR and each of its instruments as a
// sample file beside it. Fails (status 1, nothing written) when a slide of the song would be cut
// short by the player's retrigger counter; --check only reports, and names the song's length.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/demosong/composition.h"
#include "tools/demosong/slide_check.h"

namespace {

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "demosong: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace voxar::demosong;
    if (argc != 2) {
        std::fprintf(stderr, "usage: demosong OUTDIR | --check\n");
        return 2;
    }
    const Song song = DemoSong();
    const auto cut = InterruptedSlides(song, kStartTicksPerRow);
    for (const std::string& place : cut)
        std::fprintf(stderr, "demosong: the retrigger counter cuts a slide at %s\n", place.c_str());
    if (!cut.empty()) return 1;
    const std::string target = argv[1];
    if (target == "--check") {
        const long ticks = SongTicks(song, kStartTicksPerRow);
        std::printf("%ld ticks, %.1f s at 70 ticks a second\n", ticks,
                    static_cast<double>(ticks) / 70.0);
        return 0;
    }
    const std::filesystem::path folder(target);
    bool ok = WriteBytes(folder / "ZUZOVIZ.VXR", SongFileBytes(song));
    for (const Instrument& instrument : song.instruments)
        ok = WriteBytes(folder / instrument.file, SampleFileBytes(instrument)) && ok;
    return ok ? 0 : 1;
}
