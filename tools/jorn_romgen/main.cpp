// jorn_romgen <folder> [--rom-id N] [--os-version TEXT]
// Writes the calculator's ROM image "Qelvo2ROMInit.mem" and the opaque user-ROM image
// "Qelvo2UserROMInit.mem" (which the engine never reads) into the folder.
#include "RomImage.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// True only if every byte was written and the file then closed without error; the file is closed
// even after a short write.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: jorn_romgen <folder> [--rom-id N] [--os-version TEXT]\n");
        return 2;
    }
    const std::string folder = argv[1];
    jorn::rom::Image image{jorn::rom::kDefaultRomId, jorn::rom::kDefaultOsVersion};
    // Options are read in name/value pairs: an unknown name is skipped with its value, and a last
    // name with no value is ignored. strtoul with base 0 takes decimal, 0x hex or leading-0 octal.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rom-id")
            image.romId = uint32_t(std::strtoul(argv[i + 1], nullptr, 0));
        else if (option == "--os-version")
            image.osVersion = argv[i + 1];
    }
    if (!WriteFile(folder + "/Qelvo2ROMInit.mem", jorn::rom::Encode(image))) {
        std::perror("Qelvo2ROMInit.mem");
        return 1;
    }
    // The user-ROM image is 8192 bytes from a linear congruential sequence seeded with the ROM id,
    // each byte taken from bits 16..23 of the state, so one id always gives the same file.
    std::vector<uint8_t> user(8192);
    uint32_t state = image.romId;
    for (auto& b : user) {
        state = state * 22695477u + 1u;
        b = uint8_t(state >> 16);
    }
    if (!WriteFile(folder + "/Qelvo2UserROMInit.mem", user)) {
        std::perror("Qelvo2UserROMInit.mem");
        return 1;
    }
    return 0;
}
