#pragma once

// The calculator's memory on disk. The RAM image ("Qelvo2RAM.mem": Ans, variables, history,
// sheet) and the CPU image ("Qelvo2RAMCPU.mem": application, input line, cursor, sheet
// selection) carry the ROM id they were made with; the backup and memory files carry the
// memory record under their own magic, without a ROM id. Every file is versioned, length-
// and checksum-checked, and written atomically, so an interrupted save leaves the previous
// file whole and a bad or foreign file reads as "not there".
#include "CodeString.h"
#include "Sheet.h"

#include <QString>
#include <array>
#include <optional>

namespace jorn {

struct HistoryEntry {
    Codes expression;
    double result = 0;
    bool operator==(const HistoryEntry&) const = default;
};

struct MemoryRecord {
    static constexpr size_t MaxHistory = 30;
    double ans = 0;
    std::array<double, 6> variables{};
    std::vector<HistoryEntry> history;
    std::array<Sheet::Cell, Sheet::Columns * Sheet::Rows> cells{};
    bool operator==(const MemoryRecord&) const = default;
};

struct CpuRecord {
    uint8_t app = 0;
    Codes input;
    uint16_t cursor = 0;
    uint8_t activeColumn = 1, activeRow = 1;
    uint8_t anchorColumn = 1, anchorRow = 1;
    bool selecting = false;
    bool operator==(const CpuRecord&) const = default;
};

class MemoryImage {
public:
    static constexpr size_t MaxInputCodes = 255;

    static QByteArray EncodeRam(const MemoryRecord& memory, uint32_t romId);
    static QByteArray EncodeCpu(const CpuRecord& cpu, uint32_t romId);
    static QByteArray EncodeMemoryFile(const MemoryRecord& memory);

    // Empty when the bytes are not a whole, valid image of that kind for that ROM id.
    static std::optional<MemoryRecord> DecodeRam(const QByteArray& bytes, uint32_t romId);
    static std::optional<CpuRecord> DecodeCpu(const QByteArray& bytes, uint32_t romId);
    static std::optional<MemoryRecord> DecodeMemoryFile(const QByteArray& bytes);

    // File helpers. Write results: 0, or the engine's error code: 23 access denied, 24 write
    // failure, 26 any other failure.
    // A save writes "<name>.tmp<pid>" beside the file first, and first removes what
    // earlier saves of the same file left there (RemoveLeftTemporaries).
    static int WriteAtomically(const QString& path, const QByteArray& bytes);
    // The temporary files beside path that saves of processes that have gone left behind
    // (a process killed while it saved): each is removed. Those of a process still alive,
    // this one included, stay: another running instance may be saving.
    static void RemoveLeftTemporaries(const QString& path);
    static std::optional<QByteArray> ReadWhole(const QString& path, qint64 limit = 4 * 1024 * 1024);
};

} // namespace jorn
