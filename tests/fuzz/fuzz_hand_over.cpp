// Any bytes as a second instance's hand-over stream, fed in pieces of the sizes the
// first byte chooses: every record handed out is one the reader promises, a broken
// stream stays broken and keeps nothing, and the reader never holds more than it got.
#include "instance/HandOverReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = size_t(data[0] % 17) + 1;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    HandOverReader reader;
    qsizetype fed = 0;
    qsizetype consumed = 0;
    bool bad = false;
    HandOverRecord record;
    for (qsizetype at = 0; at < stream.size(); at += qsizetype(piece)) {
        const QByteArray part = stream.mid(at, qsizetype(piece));
        reader.Append(part);
        fed += part.size();
        for (;;) {
            const HandOverReader::Status status = reader.Next(record);
            if (status == HandOverReader::Status::NeedMore)
                break;
            if (status == HandOverReader::Status::Bad) {
                if (reader.Error().isEmpty() || reader.Pending() != 0)
                    std::abort();
                bad = true;
                break;
            }
            if (bad)
                std::abort();
            switch (record.tag) {
            case HandOver::kTagActivate:
                if (!record.payload.isEmpty())
                    std::abort();
                break;
            case HandOver::kTagCheckTool:
                if (record.payload.size() != 4)
                    std::abort();
                break;
            case HandOver::kTagOpenFile: {
                const qsizetype zero = record.payload.indexOf('\0');
                if (record.payload.size() != 261 || zero <= 0 || record.Path().isEmpty())
                    std::abort();
                break;
            }
            default:
                std::abort();
            }
            consumed += 8 + record.payload.size();
        }
        if (bad)
            break;
        if (reader.Pending() != fed - consumed)
            std::abort();
    }
    if (bad && reader.Next(record) != HandOverReader::Status::Bad)
        std::abort();
    return 0;
}
