/*
 * Encodes the calculator's memory and CPU state into checked byte images, and writes and reads
 * them as files. Writer appends little-endian fields to a QByteArray and Reader consumes them with
 * bounds checks. WriteMemory and ReadMemory lay out the memory record, and Wrap and Unwrap put a
 * magic, a version, an optional ROM id, a length and a CRC-32 around each payload. Decoding is
 * all-or-nothing: any failed field, range check or leftover byte gives std::nullopt.
 */
#include "MemoryImage.h"

#include "FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace jorn {

namespace {

constexpr char kRamMagic[8] = {'J', 'R', 'N', 'R', 'A', 'M', '\r', '\n'};
constexpr char kCpuMagic[8] = {'J', 'R', 'N', 'C', 'P', 'U', '\r', '\n'};
constexpr char kMemMagic[8] = {'J', 'R', 'N', 'M', 'E', 'M', '\r', '\n'};
constexpr uint32_t kVersion = 1;
// The longest code list stored per sheet cell; longer cell contents are cut to this many codes
// when written.
constexpr size_t kMaxCellCodes = 255;

uint32_t Crc32(const QByteArray& bytes)
{
    // Lookup table for the reflected CRC-32, built once on first use; the initial and final XOR
    // with 0xFFFFFFFF give the usual CRC-32 value.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes)
        crc = table[(crc ^ uint8_t(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

class Writer {
public:
    void U8(uint8_t v) { m_bytes.append(char(v)); }
    void U16(uint16_t v)
    {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    void F64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(uint32_t(bits));
        U32(uint32_t(bits >> 32));
    }
    // Writes a 16-bit count, then each code; codes past limit are dropped, so a 300-code list with
    // limit 255 is stored as 255 codes.
    void CodeList(const Codes& codes, size_t limit)
    {
        const size_t n = std::min(codes.size(), limit);
        U16(uint16_t(n));
        for (size_t i = 0; i < n; ++i)
            U16(codes[i]);
    }
    void Raw(const char* data, size_t n) { m_bytes.append(data, qsizetype(n)); }
    QByteArray& Bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

class Reader {
public:
    // Holds a reference to bytes, so the array must outlive the reader; start skips a prefix such
    // as the 8-byte magic.
    explicit Reader(const QByteArray& bytes, qsizetype start = 0) : m_bytes(bytes), m_pos(start) {}
    bool U8(uint8_t& v)
    {
        if (m_pos + 1 > m_bytes.size())
            return false;
        v = uint8_t(m_bytes[m_pos++]);
        return true;
    }
    bool U16(uint16_t& v)
    {
        uint8_t a, b;
        if (!U8(a) || !U8(b))
            return false;
        v = uint16_t(a | (b << 8));
        return true;
    }
    bool U32(uint32_t& v)
    {
        uint16_t a, b;
        if (!U16(a) || !U16(b))
            return false;
        v = uint32_t(a) | (uint32_t(b) << 16);
        return true;
    }
    bool F64(double& v)
    {
        uint32_t lo, hi;
        if (!U32(lo) || !U32(hi))
            return false;
        const uint64_t bits = uint64_t(lo) | (uint64_t(hi) << 32);
        std::memcpy(&v, &bits, sizeof v);
        // Infinite and NaN values fail the read, so a decoded record holds only finite numbers.
        return std::isfinite(v);
    }
    bool CodeList(Codes& codes, size_t limit)
    {
        uint16_t n;
        // A count above limit fails before any resize, so a corrupt count cannot allocate a huge
        // list.
        if (!U16(n) || n > limit)
            return false;
        codes.resize(n);
        for (auto& c : codes)
            if (!U16(c))
                return false;
        return true;
    }
    bool AtEnd() const { return m_pos == m_bytes.size(); }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos;
};

void WriteMemory(Writer& w, const MemoryRecord& m)
{
    w.F64(m.ans);
    for (double v : m.variables)
        w.F64(v);
    // Only the last MaxHistory entries are kept: with 35 entries, indexes 5 to 34 are written.
    const size_t historyCount = std::min(m.history.size(), MemoryRecord::MaxHistory);
    w.U16(uint16_t(historyCount));
    for (size_t i = m.history.size() - historyCount; i < m.history.size(); ++i) {
        w.CodeList(m.history[i].expression, MemoryImage::MaxInputCodes);
        w.F64(m.history[i].result);
    }
    // The count of non-empty cells comes first, so ReadMemory knows how many (column, row, kind)
    // records follow; empty cells take no space.
    uint16_t used = 0;
    for (const auto& cell : m.cells)
        used += cell.kind != Sheet::Kind::Empty;
    w.U16(used);
    for (int row = 1; row <= Sheet::Rows; ++row) {
        for (int column = 1; column <= Sheet::Columns; ++column) {
            // Row-major index: cell (column, row), both starting at 1, sits at (row - 1) * Columns
            // + column - 1, the same formula ReadMemory uses.
            const auto& cell = m.cells[size_t((row - 1) * Sheet::Columns + column - 1)];
            if (cell.kind == Sheet::Kind::Empty)
                continue;
            w.U8(uint8_t(column));
            w.U8(uint8_t(row));
            w.U8(uint8_t(cell.kind));
            if (cell.kind == Sheet::Kind::Number)
                w.F64(cell.number);
            else
                w.CodeList(cell.codes, kMaxCellCodes);
        }
    }
}

bool ReadMemory(Reader& r, MemoryRecord& m)
{
    if (!r.F64(m.ans))
        return false;
    for (double& v : m.variables)
        if (!r.F64(v))
            return false;
    uint16_t historyCount;
    if (!r.U16(historyCount) || historyCount > MemoryRecord::MaxHistory)
        return false;
    m.history.resize(historyCount);
    for (auto& entry : m.history)
        if (!r.CodeList(entry.expression, MemoryImage::MaxInputCodes) || !r.F64(entry.result))
            return false;
    uint16_t used;
    if (!r.U16(used) || used > m.cells.size())
        return false;
    for (uint16_t i = 0; i < used; ++i) {
        uint8_t column, row, kind;
        if (!r.U8(column) || !r.U8(row) || !r.U8(kind))
            return false;
        // Only kinds 1 to 3 are accepted, and a position outside the sheet fails before it is used
        // as an index.
        if (!Sheet::Contains(column, row) || kind < 1 || kind > 3)
            return false;
        auto& cell = m.cells[size_t((row - 1) * Sheet::Columns + column - 1)];
        // The record is fresh from the decoder, so a cell that is already non-empty was filled by
        // an earlier record in this loop.
        if (cell.kind != Sheet::Kind::Empty)
            return false; // the same cell twice
        cell.kind = Sheet::Kind(kind);
        if (cell.kind == Sheet::Kind::Number) {
            if (!r.F64(cell.number))
                return false;
        } else if (!r.CodeList(cell.codes, kMaxCellCodes)) {
            return false;
        }
    }
    // Trailing bytes are not checked here; both callers require AtEnd afterwards.
    return true;
}

QByteArray Wrap(const char (&magic)[8], std::optional<uint32_t> romId, const QByteArray& payload)
{
    Writer w;
    // Header layout: 8 magic bytes, the version, the ROM id when given, the payload length, and
    // the CRC of the payload. That is 20 bytes without a ROM id and 24 with one.
    w.Raw(magic, 8);
    w.U32(kVersion);
    if (romId)
        w.U32(*romId);
    w.U32(uint32_t(payload.size()));
    w.U32(Crc32(payload));
    w.Bytes().append(payload);
    return w.Bytes();
}

// The payload when the header, the ROM id (if any), the length and the checksum all match.
std::optional<QByteArray> Unwrap(const QByteArray& bytes, const char (&magic)[8],
                                 std::optional<uint32_t> romId)
{
    if (bytes.size() < 8 || std::memcmp(bytes.constData(), magic, 8) != 0)
        return std::nullopt;
    Reader r(bytes, 8);
    uint32_t version, length, crc, id = 0;
    if (!r.U32(version) || version != kVersion)
        return std::nullopt;
    // Images without a ROM id (memory files) have no id field, so the header size computed below
    // must follow the same choice.
    if (romId && (!r.U32(id) || id != *romId))
        return std::nullopt;
    if (!r.U32(length) || !r.U32(crc))
        return std::nullopt;
    const qsizetype header = 8 + 4 + (romId ? 4 : 0) + 8;
    // The length must equal exactly what follows the header: a RAM image with 1000 payload bytes
    // is 1024 bytes long, and any extra or missing byte rejects it.
    if (qsizetype(length) != bytes.size() - header)
        return std::nullopt;
    QByteArray payload = bytes.mid(header);
    if (Crc32(payload) != crc)
        return std::nullopt;
    return payload;
}

// Maps an errno from open or rename to the engine's codes: 23 for permission and read-only errors,
// 24 for space and I/O errors, and 26 for anything else, such as a missing folder.
int ErrorCodeOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return 23; // access denied
    case ENOSPC:
    case EIO:
    case EFBIG:
    case EDQUOT:
        return 24; // write failure
    default:
        return 26;
    }
}

} // namespace

// RAM and CPU images are bound to romId, so an image made for another ROM decodes as nothing.
QByteArray MemoryImage::EncodeRam(const MemoryRecord& memory, uint32_t romId)
{
    Writer w;
    WriteMemory(w, memory);
    return Wrap(kRamMagic, romId, w.Bytes());
}

QByteArray MemoryImage::EncodeCpu(const CpuRecord& cpu, uint32_t romId)
{
    Writer w;
    w.U8(cpu.app);
    w.CodeList(cpu.input, MaxInputCodes);
    // The cursor is clamped to the stored input length: with 300 input codes and cursor 280, 255
    // codes and cursor 255 are written, so DecodeCpu's cursor check passes.
    w.U16(std::min<uint16_t>(cpu.cursor, uint16_t(std::min(cpu.input.size(), MaxInputCodes))));
    w.U8(cpu.activeColumn);
    w.U8(cpu.activeRow);
    w.U8(cpu.anchorColumn);
    w.U8(cpu.anchorRow);
    w.U8(cpu.selecting ? 1 : 0);
    return Wrap(kCpuMagic, romId, w.Bytes());
}

QByteArray MemoryImage::EncodeMemoryFile(const MemoryRecord& memory)
{
    Writer w;
    WriteMemory(w, memory);
    return Wrap(kMemMagic, std::nullopt, w.Bytes());
}

std::optional<MemoryRecord> MemoryImage::DecodeRam(const QByteArray& bytes, uint32_t romId)
{
    const auto payload = Unwrap(bytes, kRamMagic, romId);
    if (!payload)
        return std::nullopt;
    MemoryRecord m;
    Reader r(*payload);
    if (!ReadMemory(r, m) || !r.AtEnd())
        return std::nullopt;
    return m;
}

std::optional<CpuRecord> MemoryImage::DecodeCpu(const QByteArray& bytes, uint32_t romId)
{
    const auto payload = Unwrap(bytes, kCpuMagic, romId);
    if (!payload)
        return std::nullopt;
    CpuRecord c;
    Reader r(*payload);
    uint8_t selecting;
    if (!r.U8(c.app) || !r.CodeList(c.input, MaxInputCodes) || !r.U16(c.cursor) || !r.U8(c.activeColumn) ||
        !r.U8(c.activeRow) || !r.U8(c.anchorColumn) || !r.U8(c.anchorRow) || !r.U8(selecting) || !r.AtEnd())
        return std::nullopt;
    // Beyond the field reads, the cursor may sit at most one past the last code, both sheet
    // positions must lie in the sheet, and the selection flag must be 0 or 1.
    if (c.cursor > c.input.size() || !Sheet::Contains(c.activeColumn, c.activeRow) ||
        !Sheet::Contains(c.anchorColumn, c.anchorRow) || selecting > 1)
        return std::nullopt;
    c.selecting = selecting == 1;
    return c;
}

std::optional<MemoryRecord> MemoryImage::DecodeMemoryFile(const QByteArray& bytes)
{
    const auto payload = Unwrap(bytes, kMemMagic, std::nullopt);
    if (!payload)
        return std::nullopt;
    MemoryRecord m;
    Reader r(*payload);
    if (!ReadMemory(r, m) || !r.AtEnd())
        return std::nullopt;
    return m;
}

void MemoryImage::RemoveLeftTemporaries(const QString& path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    for (const QString& name : LeftTemporaries(path))
        QFile::remove(folder.filePath(name));
}

int MemoryImage::WriteAtomically(const QString& path, const QByteArray& bytes)
{
    // Written beside the target and renamed over it: a crash or a full disk leaves either
    // the old file or the new one, never a truncated one; a temporary file a killed save
    // left goes with the next save.
    RemoveLeftTemporaries(path);
    const QByteArray target = QFile::encodeName(path);
    // The temporary name carries this process id, so saves from separate processes never share a
    // temporary file.
    const QByteArray temporary = target + ".tmp" + QByteArray::number(qint64(::getpid()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return ErrorCodeOf(errno);
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    // Loops because write may store fewer bytes than asked; EINTR retries the same call.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.constData());
            // Write failures other than permission errors, such as ENOSPC, report 24.
            return error == EACCES || error == EPERM ? 23 : 24;
        }
        data += n;
        left -= size_t(n);
    }
    // Closed on every path; a failed flush fails the save as a failed close does.
    const bool synced = SyncDescriptor(fd) == 0;
    // The flush errno is kept when the flush failed; when it succeeded, the close errno replaces
    // it, so the code reflects the call that failed.
    int error = errno;
    const bool closed = ::close(fd) == 0;
    if (synced)
        error = errno;
    if (!synced || !closed) {
        ::unlink(temporary.constData());
        // Only EACCES maps to 23 here; every other flush or close failure counts as a write
        // failure.
        return error == EACCES ? 23 : 24;
    }
    // On a failed rename the temporary file is removed, and the target keeps its old contents.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
        return ErrorCodeOf(error);
    }
    // The rename itself reaches the disk only with its folder.
    return SyncFolderOf(path) ? 0 : 24;
}

std::optional<QByteArray> MemoryImage::ReadWhole(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Files larger than limit (4 MiB by default) give no bytes, and so do short reads, folders and
    // files that cannot be opened.
    if (file.size() > limit)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return std::nullopt;
    return bytes;
}

} // namespace jorn
