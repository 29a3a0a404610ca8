/*
 * Builds the records a second instance sends and turns the bytes the server receives back into
 * whole records. Each number is a little-endian uint32 written and read byte by byte. Next checks
 * a header against the length its tag takes before it waits for the payload, and it consumes bytes
 * only once a whole record has passed every check. Any failure goes through Fail, which empties
 * the buffer and leaves the reader Bad, so that Append and Next take nothing more.
 */
#include "HandOverReader.h"

namespace {

uint32_t ReadUint32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + at;
    // Lowest byte first: the bytes 30 81 00 00 read as 0x8130. The caller makes sure four bytes
    // lie at `at`; Next reads only after it has kHeaderSize bytes.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void AppendUint32(QByteArray& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The payload length each tag takes; 0 and false for an unknown tag.
bool ExpectedLength(uint32_t tag, uint32_t& length)
{
    switch (tag) {
    case HandOver::kTagActivate:
        length = 0;
        return true;
    case HandOver::kTagCheckTool:
        length = HandOver::kCheckToolPayload;
        return true;
    case HandOver::kTagOpenFile:
        length = HandOver::kPathBufferSize;
        return true;
    default:
        return false;
    }
}

} // namespace

namespace HandOver {

QByteArray ActivateRecord()
{
    QByteArray record;
    AppendUint32(record, kTagActivate);
    AppendUint32(record, 0);
    return record;
}

bool OpenFileRecord(const QString& path, QByteArray& record)
{
    const QByteArray utf8 = path.toUtf8();
    // The zero must fit as well, so a 260-byte path is the longest taken. An inner zero is refused
    // because the reader would cut the path there.
    if (utf8.isEmpty() || utf8.size() >= qsizetype(kPathBufferSize) || utf8.contains('\0'))
        return false;
    record.clear();
    AppendUint32(record, kTagOpenFile);
    AppendUint32(record, kPathBufferSize);
    // The bytes after the path stay zero, so the reader finds the path's zero right behind it.
    QByteArray buffer(qsizetype(kPathBufferSize), '\0');
    buffer.replace(0, utf8.size(), utf8);
    record.append(buffer);
    return true;
}

QByteArray Answer(int32_t result)
{
    QByteArray bytes;
    // A negative result goes out in two's complement: -1 is sent as FF FF FF FF.
    AppendUint32(bytes, uint32_t(result));
    return bytes;
}

} // namespace HandOver

QString HandOverRecord::Path() const
{
    const qsizetype end = payload.indexOf('\0');
    // For an open-file record, Next has already made sure a zero exists past the first byte.
    // Without a zero, the whole payload is taken.
    return QString::fromUtf8(payload.constData(), end < 0 ? payload.size() : end);
}

void HandOverReader::Append(QByteArrayView bytes)
{
    // Once the stream is bad, the bytes are dropped, so Pending stays 0.
    if (!m_bad)
        m_buffer.append(bytes.data(), bytes.size());
}

HandOverReader::Status HandOverReader::Fail(const QString& reason)
{
    m_bad = true;
    m_error = reason;
    m_buffer.clear();
    return Status::Bad;
}

HandOverReader::Status HandOverReader::Next(HandOverRecord& record)
{
    if (m_bad)
        return Status::Bad;
    if (m_buffer.size() < qsizetype(HandOver::kHeaderSize))
        return Status::NeedMore;
    const uint32_t tag = ReadUint32(m_buffer, 0);
    const uint32_t length = ReadUint32(m_buffer, 4);
    // Judged from the header alone, so a bad record is refused before its payload is
    // buffered.
    if (length > HandOver::kMaxPayload)
        return Fail(QStringLiteral("length %1 above the limit").arg(length));
    uint32_t expected = 0;
    // An activate record that carries length 4 fails here, as does any tag outside the three.
    if (!ExpectedLength(tag, expected))
        return Fail(QStringLiteral("unknown tag 0x%1").arg(tag, 0, 16));
    if (length != expected)
        return Fail(QStringLiteral("length %1 for tag 0x%2").arg(length).arg(tag, 0, 16));
    const qsizetype total = qsizetype(HandOver::kHeaderSize) + qsizetype(length);
    // The header is good but the payload is not all here yet. Nothing is removed, and the next
    // call reads the same header again.
    if (m_buffer.size() < total)
        return Status::NeedMore;
    QByteArray payload = m_buffer.mid(HandOver::kHeaderSize, length);
    if (tag == HandOver::kTagOpenFile) {
        const qsizetype zero = payload.indexOf('\0');
        if (zero < 0)
            return Fail(QStringLiteral("path without its zero"));
        if (zero == 0)
            return Fail(QStringLiteral("empty path"));
    }
    // Only now, with every check passed, do the record's bytes leave the buffer.
    m_buffer.remove(0, total);
    record.tag = tag;
    record.payload = std::move(payload);
    return Status::Record;
}
