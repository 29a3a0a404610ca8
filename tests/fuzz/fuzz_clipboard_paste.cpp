// Input: a clipboard as another program might leave it, and the sizes the engine
// gives. Byte 0 says which formats are offered and whether only values are wanted,
// bytes 1 to 4 the buffer's and the formula area's capacities; the rest is split at
// each 0x1E into UTF-8 text, plain text, rich text, SYLK and link. Each of the three
// pastes must give a result in its range and write nothing past a buffer (guard bytes
// after each).
#include "CellFormulas.h"
#include "FakeClipboard.h"
#include "RZDevice1.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr char kGuard = 0x5A;
constexpr size_t kGuardSize = 8;

// A buffer of size bytes with guard bytes after it.
struct Guarded {
    explicit Guarded(int size) : bytes(size_t(size) + kGuardSize, char(0x33)), size(size)
    {
        bytes.replace(size_t(size), kGuardSize, kGuardSize, kGuard);
    }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(bytes.data()); }
    bool Intact() const
    {
        return bytes.compare(size_t(size), kGuardSize, std::string(kGuardSize, kGuard)) == 0;
    }
    std::string bytes;
    int size;
};

const char* const kTypes[] = {
    "text/plain;charset=utf-8",
    "text/plain",
    "text/rtf",
    "application/x-openoffice-sylk;windows_formatname=\"Sylk\"",
    "application/x-openoffice-link;windows_formatname=\"Link\"",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CRZDevice1* device = new CRZDevice1();
    if (size < 5)
        return 0;
    const uint8_t flags = data[0];
    const int capacity = 1 + ((data[1] | (data[2] << 8)) % 600);
    const int formulaCapacity = (data[3] | (data[4] << 8)) % 700;
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5)).split('\x1E');

    FakeClipboard clipboard;
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(kTypes)); ++i)
        if (flags & (1u << i))
            clipboard.Offer(QString::fromLatin1(kTypes[i]), parts[i]);
    const bool valuesOnly = (flags & 0x80) != 0;

    Guarded text(capacity);
    const int pasted = device->PasteTextToCalc(text.data(), capacity, '.', false);
    Check(text.Intact() && pasted >= 0);

    Guarded cells(capacity);
    Guarded area(std::max(formulaCapacity, 1));
    int columns = -7, rows = -7, message = -7, originRow = -7, originColumn = -7;
    int areaCapacity = formulaCapacity;
    const int length = device->PasteCellsToCalc(cells.data(), capacity, &columns, &rows, &message,
                                                formulaCapacity ? area.data() : nullptr, &areaCapacity,
                                                &originRow, &originColumn, ',', valuesOnly);
    Check(cells.Intact() && area.Intact() && length >= 0);
    if (length > 0) {
        Check(columns >= 1 && rows >= 1);
        Check(message == 0 || message == kFormulaPasteNotConverted || message == kFormulaPasteOutsideSheet ||
              message == kFormulaPasteAreaTooSmall || message == kFormulaPasteFailed);
        Check(areaCapacity >= 0 && originRow >= 0 && originColumn >= 0);
        if (message == 0 && areaCapacity > 0)
            Check(areaCapacity <= formulaCapacity);
    }

    Guarded table(capacity);
    int tableColumns = 0, tableRows = 0;
    const int tableLength =
        device->PasteTableToCalc(table.data(), capacity, &tableColumns, &tableRows, false);
    Check(table.Intact() && tableLength >= 0);
    return 0;
}
