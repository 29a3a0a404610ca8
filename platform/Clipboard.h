#pragma once

// The clipboard as the program uses it: a transaction that stages every format of one
// copy and publishes them together, and reads by format.
//
// Writing: open a ClipboardTransaction, Empty() (the new content replaces everything;
// without it the staged formats are added to what is there), stage formats, Close().
// Close publishes one QMimeData only when no step failed, so a copy is never half on
// the clipboard; a transaction destroyed unclosed publishes nothing.
//
// Text: the system's CF_TEXT and CF_UNICODETEXT are one UTF-8 text here, written under
// "text/plain;charset=utf-8" and "text/plain" with CR LF as LF; read back with each lone
// LF as CR LF. "HTML Format" is staged as the whole envelope (header with StartHTML and
// EndHTML) and written as text/html: the bytes [StartHTML, EndHTML) with a UTF-8 charset
// meta tag after the opening head tag.
//
// All on the user-interface thread.
#include "ClipboardFormats.h"

#include <QByteArray>
#include <QImage>
#include <memory>
#include <optional>

class QMimeData;

// The seam in front of the platform clipboard; tests put a FakeClipboard in its place.
class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    // The content now on the clipboard, null when there is none. Valid until the next
    // Publish.
    virtual const QMimeData* Content() = 0;
    // Replaces the whole content; false when the clipboard refused it (content unchanged).
    virtual bool Publish(std::unique_ptr<QMimeData> data) = 0;
};

// The application's clipboard (QGuiApplication::clipboard(), the clipboard selection).
class QtClipboardBackend final : public ClipboardBackend {
public:
    const QMimeData* Content() override;
    bool Publish(std::unique_ptr<QMimeData> data) override;
};

// Replaces the backend and returns the one it replaces; nullptr restores the Qt one. The
// backend is not owned.
ClipboardBackend* SetClipboardBackend(ClipboardBackend* backend);
ClipboardBackend& CurrentClipboardBackend();

class ClipboardTransaction {
public:
    ClipboardTransaction();
    ~ClipboardTransaction();
    ClipboardTransaction(const ClipboardTransaction&) = delete;
    ClipboardTransaction& operator=(const ClipboardTransaction&) = delete;

    // The published content will hold only what this transaction stages.
    void Empty();
    // Stages a format; false (and the transaction failed) for a format that cannot be
    // written this way (the bitmap: SetImage; files are only read) or an HTML envelope
    // without valid offsets.
    bool SetData(ClipboardFormat format, const QByteArray& bytes);
    // What SetData stages, put into data that goes elsewhere (a drag, the selection).
    static bool Stage(QMimeData& data, ClipboardFormat format, const QByteArray& bytes);
    bool SetImage(const QImage& image);
    // Marks a failed step: Close publishes nothing.
    void Fail() { m_failed = true; }
    bool Failed() const { return m_failed; }
    // Publishes what was staged; true when it is on the clipboard. Only once.
    bool Close();

    // Reading, without a transaction.
    static bool IsAvailable(ClipboardFormat format);
    // The bytes of a format: Text the raw "text/plain" bytes (any encoding), UnicodeText
    // UTF-8 ("text/plain;charset=utf-8", else "text/plain" when it is valid UTF-8), both
    // with lone LFs as CR LF; RichText the first RTF type whose bytes start with "{\rtf";
    // the bitmap as PNG; others the first offered type of the format.
    static std::optional<QByteArray> GetData(ClipboardFormat format);
    // The same from data that did not come from the clipboard (a drop, a snapshot).
    static std::optional<QByteArray> GetDataFrom(const QMimeData& data, ClipboardFormat format);

private:
    std::unique_ptr<QMimeData> m_data;
    bool m_emptied = false;
    bool m_failed = false;
    bool m_closed = false;
};

// "HTML Format" envelope to text/html: the bytes [StartHTML, EndHTML) by the envelope's
// own header, with <meta charset="utf-8"> after the opening head tag (any letter case),
// and after that tag's line end when one follows. Empty when the header is unusable.
QByteArray HtmlFromEnvelope(const QByteArray& envelope);
// CR LF to LF (written text) and lone LF to CR LF (read text).
QByteArray TextToClipboardLineEnds(const QByteArray& text);
QByteArray TextFromClipboardLineEnds(const QByteArray& text);
