// RAM, CPU, backup and memory files from arbitrary bytes: refused or read, never a crash;
// whatever is read writes back to the same record.
#include "MemoryImage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const uint32_t romId = size >= 16 ? uint32_t(data[12]) | (uint32_t(data[13]) << 8) |
                                            (uint32_t(data[14]) << 16) | (uint32_t(data[15]) << 24)
                                      : 0;
    if (const auto ram = jorn::MemoryImage::DecodeRam(bytes, romId)) {
        if (jorn::MemoryImage::DecodeRam(jorn::MemoryImage::EncodeRam(*ram, romId), romId) != ram)
            std::abort();
    }
    if (const auto cpu = jorn::MemoryImage::DecodeCpu(bytes, romId)) {
        if (jorn::MemoryImage::DecodeCpu(jorn::MemoryImage::EncodeCpu(*cpu, romId), romId) != cpu)
            std::abort();
    }
    if (const auto file = jorn::MemoryImage::DecodeMemoryFile(bytes)) {
        if (jorn::MemoryImage::DecodeMemoryFile(jorn::MemoryImage::EncodeMemoryFile(*file)) != file)
            std::abort();
    }
    return 0;
}
