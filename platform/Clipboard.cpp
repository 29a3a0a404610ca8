/*
 * Implements the staged clipboard transaction, the swappable backend and the format-aware reads
 * over Qt's QMimeData. A transaction collects formats in a private QMimeData. Close merges them
 * over the current content (unless the transaction was emptied) and hands one new QMimeData to the
 * backend that CurrentClipboardBackend picks. Reads go through the same backend and resolve MIME
 * types through ClipboardFormats. Text reads convert line ends, and image reads are re-encoded as
 * PNG. HTML is written by cutting the fragment out of its envelope and adding a charset tag.
 */
#include "Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <atomic>

namespace {

// Null means the built-in Qt backend. The pointer is atomic, so swapping and reading it need no
// lock.
std::atomic<ClipboardBackend*> g_backend{nullptr};

// "StartHTML:0000000105" anywhere in the header, before the HTML itself.
std::optional<qsizetype> HeaderNumber(const QByteArray& envelope, const char* key, qsizetype headerEnd)
{
    // Parses the decimal run right after key, and only when key starts before headerEnd:
    // "StartHTML:0000000105" yields 105. A missing key, no digits, or a value growing past the
    // envelope's size yields nothing, which also keeps the sum from overflowing.
    const qsizetype at = envelope.indexOf(key);
    if (at < 0 || at >= headerEnd)
        return std::nullopt;
    qsizetype i = at + qsizetype(qstrlen(key));
    qsizetype value = 0;
    bool digits = false;
    while (i < envelope.size() && envelope[i] >= '0' && envelope[i] <= '9') {
        value = value * 10 + (envelope[i] - '0');
        if (value > envelope.size())
            return std::nullopt;
        digits = true;
        ++i;
    }
    return digits ? std::optional<qsizetype>(value) : std::nullopt;
}

// A sequence cut off at the end counts as invalid too (a decoder would wait for more).
bool IsValidUtf8(const QByteArray& bytes)
{
    return bytes.isValidUtf8();
}

QByteArray MimeBytes(const QMimeData& data, ClipboardFormat format)
{
    const QString type = OfferedMimeType(data, format);
    return type.isEmpty() ? QByteArray() : data.data(type);
}

} // namespace

const QMimeData* QtClipboardBackend::Content()
{
    // Only a QGuiApplication has a clipboard. Under a plain QCoreApplication, or with no
    // application, there is no content.
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

bool QtClipboardBackend::Publish(std::unique_ptr<QMimeData> data)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // QClipboard takes ownership of the mime data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
    return true;
}

ClipboardBackend* SetClipboardBackend(ClipboardBackend* backend)
{
    return g_backend.exchange(backend);
}

ClipboardBackend& CurrentClipboardBackend()
{
    // Created on first use and kept for the program's life, so the fallback reference stays valid.
    static QtClipboardBackend qt;
    ClipboardBackend* backend = g_backend.load();
    return backend ? *backend : qt;
}

ClipboardTransaction::ClipboardTransaction() : m_data(std::make_unique<QMimeData>())
{
}

ClipboardTransaction::~ClipboardTransaction() = default;

void ClipboardTransaction::Empty()
{
    m_emptied = true;
    // Also drops anything staged before Empty was called, not only the old clipboard content.
    m_data = std::make_unique<QMimeData>();
}

bool ClipboardTransaction::SetData(ClipboardFormat format, const QByteArray& bytes)
{
    // Staging after Close fails without marking the transaction failed, since Close has already
    // decided.
    if (m_closed)
        return false;
    if (!Stage(*m_data, format, bytes)) {
        m_failed = true;
        return false;
    }
    return true;
}

bool ClipboardTransaction::Stage(QMimeData& data, ClipboardFormat format, const QByteArray& bytes)
{
    switch (format) {
    case ClipboardFormat::Text:
    case ClipboardFormat::UnicodeText: {
        // Both text formats get the same UTF-8 bytes, with CR LF reduced to LF, under both types,
        // so either read finds them.
        const QByteArray text = TextToClipboardLineEnds(bytes);
        data.setData(ClipboardMimeType(ClipboardFormat::UnicodeText), text);
        data.setData(ClipboardMimeType(ClipboardFormat::Text), text);
        return true;
    }
    case ClipboardFormat::Html: {
        // The envelope is converted here. An empty result means its offsets were unusable, and the
        // step fails.
        const QByteArray html = HtmlFromEnvelope(bytes);
        if (html.isEmpty())
            return false;
        data.setData(ClipboardMimeType(ClipboardFormat::Html), html);
        return true;
    }
    case ClipboardFormat::RichText:
        data.setData(QStringLiteral("text/rtf"), bytes);
        data.setData(QStringLiteral("application/rtf"), bytes);
        return true;
    case ClipboardFormat::Bitmap:
    // Bitmaps go through SetImage; files are never written.
    case ClipboardFormat::Files:
        return false;
    default:
        // Other formats are written under their first MIME type only.
        data.setData(ClipboardMimeType(format), bytes);
        return true;
    }
}

bool ClipboardTransaction::SetImage(const QImage& image)
{
    // A null image, or staging after Close, fails the transaction.
    if (m_closed || image.isNull()) {
        m_failed = true;
        return false;
    }
    m_data->setImageData(image);
    return true;
}

bool ClipboardTransaction::Close()
{
    // A second Close does nothing. Closing marks the transaction done even when it publishes
    // nothing.
    if (m_closed)
        return false;
    m_closed = true;
    if (m_failed)
        return false;
    ClipboardBackend& backend = CurrentClipboardBackend();
    auto data = std::make_unique<QMimeData>();
    if (!m_emptied) {
        // Without Empty, the old content is copied type by type first, so a staged type with the
        // same name overwrites it.
        if (const QMimeData* old = backend.Content())
            for (const QString& type : old->formats())
                data->setData(type, old->data(type));
    }
    for (const QString& type : m_data->formats())
        data->setData(type, m_data->data(type));
    if (m_data->hasImage())
        data->setImageData(m_data->imageData());
    // The staged data is freed; the transaction cannot publish again.
    m_data.reset();
    return backend.Publish(std::move(data));
}

bool ClipboardTransaction::IsAvailable(ClipboardFormat format)
{
    // For these two formats an offered type is not enough: UTF-8 validity or the RTF start
    // decides, so availability asks GetData.
    if (format == ClipboardFormat::RichText || format == ClipboardFormat::UnicodeText)
        return GetData(format).has_value();
    const QMimeData* data = CurrentClipboardBackend().Content();
    return data && HasClipboardFormat(*data, format);
}

std::optional<QByteArray> ClipboardTransaction::GetData(ClipboardFormat format)
{
    const QMimeData* data = CurrentClipboardBackend().Content();
    if (!data)
        return std::nullopt;
    return GetDataFrom(*data, format);
}

std::optional<QByteArray> ClipboardTransaction::GetDataFrom(const QMimeData& mimeData, ClipboardFormat format)
{
    const QMimeData* data = &mimeData;
    switch (format) {
    // Prefers the explicit UTF-8 type. Plain text is accepted only when it is valid UTF-8, so text
    // in another encoding reads as absent.
    case ClipboardFormat::UnicodeText: {
        const QString utf8Type = OfferedMimeType(*data, ClipboardFormat::UnicodeText);
        if (!utf8Type.isEmpty())
            return TextFromClipboardLineEnds(data->data(utf8Type));
        const QString plainType = OfferedMimeType(*data, ClipboardFormat::Text);
        if (plainType.isEmpty())
            return std::nullopt;
        const QByteArray bytes = data->data(plainType);
        if (!IsValidUtf8(bytes))
            return std::nullopt;
        return TextFromClipboardLineEnds(bytes);
    }
    case ClipboardFormat::Text: {
        const QString plainType = OfferedMimeType(*data, ClipboardFormat::Text);
        if (plainType.isEmpty())
            return std::nullopt;
        return TextFromClipboardLineEnds(data->data(plainType));
    }
    case ClipboardFormat::RichText:
        // Every offered RTF-family type is tried in data's order. One whose bytes do not start
        // with {\rtf is skipped.
        for (const QString& type : data->formats()) {
            if (ClipboardFormatFromMimeType(type) != ClipboardFormat::RichText)
                continue;
            const QByteArray bytes = data->data(type);
            if (bytes.startsWith("{\\rtf"))
                return bytes;
        }
        return std::nullopt;
    case ClipboardFormat::Bitmap: {
        // The offered image is decoded and re-encoded as PNG; a failed decode or encode yields
        // nothing.
        if (!data->hasImage())
            return std::nullopt;
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QByteArray png;
        QBuffer buffer(&png);
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return std::nullopt;
        return png;
    }
    default:
        if (!HasClipboardFormat(*data, format))
            return std::nullopt;
        return MimeBytes(*data, format);
    }
}

QByteArray HtmlFromEnvelope(const QByteArray& envelope)
{
    // The header ends where the HTML starts; its numbers are looked up only before it.
    const qsizetype headerEnd = std::min<qsizetype>(envelope.size(), 512);
    // Both offsets must appear within the first 512 bytes.
    const auto start = HeaderNumber(envelope, "StartHTML:", headerEnd);
    const auto end = HeaderNumber(envelope, "EndHTML:", headerEnd);
    // An empty or reversed range, or one past the data, makes the envelope unusable.
    if (!start || !end || *start >= *end || *end > envelope.size())
        return {};
    QByteArray html = envelope.mid(*start, *end - *start);
    const QByteArray lower = html.toLower();
    qsizetype head = lower.indexOf("<head");
    // Skips tags that only begin with "<head", such as "<header": the character after "<head" must
    // be '>' or a blank.
    while (head >= 0 && head + 5 < lower.size() && lower[head + 5] != '>' && lower[head + 5] != ' ' &&
           lower[head + 5] != '\t' && lower[head + 5] != '\r' && lower[head + 5] != '\n')
        head = lower.indexOf("<head", head + 5);
    static const QByteArray meta = "<meta charset=\"utf-8\">";
    // Without a head tag, the meta tag goes in front of the whole fragment.
    if (head < 0)
        return meta + html;
    qsizetype at = lower.indexOf('>', head);
    if (at < 0)
        return meta + html;
    ++at;
    // Stepping over a following CR, LF or CR LF puts the meta tag at the start of the next line.
    if (at < html.size() && html[at] == '\r')
        ++at;
    if (at < html.size() && html[at] == '\n')
        ++at;
    html.insert(at, meta);
    return html;
}

QByteArray TextToClipboardLineEnds(const QByteArray& text)
{
    QByteArray out = text;
    // Lone CRs are kept; only CR LF pairs shrink.
    out.replace("\r\n", "\n");
    return out;
}

QByteArray TextFromClipboardLineEnds(const QByteArray& text)
{
    QByteArray out;
    // Reserves room for some added CRs so the buffer seldom regrows.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An LF already preceded by CR is left alone: a LF b CR LF c becomes a CR LF b CR LF c.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out.append('\r');
        out.append(text[i]);
    }
    return out;
}
