#pragma once

// The records a second instance sends to the running one over the local socket
// "RZ608_main_frame": a uint32 tag and a uint32 payload length (little-endian), then
// the payload. The running instance answers each record with an int32 result.
//
//   tag 1        no payload        bring the running window to the front
//   tag 0x8130   261 bytes         a path with its terminating zero (the file hand-over)
//   tag 2        4 bytes           reserved for the outside checking tool
//
// The reader takes the bytes as they come, in pieces of any size, and hands out whole
// records. Anything else (an unknown tag, a length that does not fit the tag or exceeds
// kMaxPayload, a path without its zero) ends the stream: the reader reports it once and
// takes nothing more.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace HandOver {
constexpr uint32_t kTagActivate = 1;
constexpr uint32_t kTagCheckTool = 2;
constexpr uint32_t kTagOpenFile = 0x8130; // WM_APP_OPEN_FILE
constexpr uint32_t kPathBufferSize = 261;
constexpr uint32_t kCheckToolPayload = 4;
constexpr uint32_t kMaxPayload = 4096;
constexpr uint32_t kHeaderSize = 8;

// The record bytes of each kind, as the sender writes them.
QByteArray ActivateRecord();
// False (and nothing written) when the path's UTF-8 form with its zero does not fit the
// 261-byte buffer: a cut path would name another file.
bool OpenFileRecord(const QString& path, QByteArray& record);
QByteArray Answer(int32_t result);
} // namespace HandOver

struct HandOverRecord {
    uint32_t tag = 0;
    QByteArray payload;
    // For tag 0x8130: the path before its zero.
    QString Path() const;
};

class HandOverReader {
public:
    enum class Status { NeedMore, Record, Bad };

    void Append(QByteArrayView bytes);
    // The next whole record, or NeedMore, or Bad (with the reason) once the stream broke.
    Status Next(HandOverRecord& record);

    bool IsBad() const { return m_bad; }
    const QString& Error() const { return m_error; }
    // Bytes received but not yet handed out.
    qsizetype Pending() const { return m_buffer.size(); }

private:
    Status Fail(const QString& reason);

    QByteArray m_buffer;
    bool m_bad = false;
    QString m_error;
};
