// The key-log view and the clipboard: Copy as plain text (keys by name), HTML (keys in
// their key-top fonts) and rich text; Paste of rich text through the filter of the
// frame's scratch control, or of text in the format typing would take.
#include "CChars.h"
#include "CRtfClip.h"
#include "CSubFile.h"
#include "CTestKeyLogView.h"
#include "Clipboard.h"
#include "ClipboardFormats.h"
#include "Encodings.h"
#include "KeyLogHost.h"
#include "RZDevice.h"
#include "base/AppDebugLog.h"
#include "documents/DocumentTexts.h"
#include "documents/WaitCursor.h"
#include "messages/CpxMessageBox.h"
#include "settings/RZ608_Params.h"

#include <QLocale>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr int kOutOfMemoryMessage = 30;

// Every position of the envelope has eight digits: from here on they would not fit.
constexpr qsizetype kMaxCfHtmlSize = 99999999;

bool IsLineEnd(char16_t c)
{
    return c == 0x2029 || c == 0x2028 || c == u'\r' || c == u'\n';
}

// One character (a surrogate pair whole) as UTF-8.
void AppendUtf8(CChars& out, char32_t c)
{
    char bytes[4];
    size_t n = 0;
    if (c < 0x80) {
        bytes[n++] = char(c);
    } else if (c < 0x800) {
        bytes[n++] = char(0xC0 | (c >> 6));
        bytes[n++] = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes[n++] = char(0xE0 | (c >> 12));
        bytes[n++] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (c & 0x3F));
    } else {
        bytes[n++] = char(0xF0 | (c >> 18));
        bytes[n++] = char(0x80 | ((c >> 12) & 0x3F));
        bytes[n++] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (c & 0x3F));
    }
    out.AppendBytes(bytes, n);
}

// Each code point of the text; a lone surrogate reads as U+FFFD.
template <typename Append> void ForEachCodePoint(QStringView text, Append append)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        append(c);
    }
}

void AppendUtf8(CChars& out, QStringView text)
{
    ForEachCodePoint(text, [&out](char32_t c) { AppendUtf8(out, c); });
}

// A character of HTML text, with the four characters markup gives a meaning escaped.
void AppendHtml(CChars& out, char32_t c)
{
    switch (c) {
    case '>':
        out.Append("&gt;");
        break;
    case '<':
        out.Append("&lt;");
        break;
    case '"':
        out.Append("&quot;");
        break;
    case '&':
        out.Append("&amp;");
        break;
    default:
        AppendUtf8(out, c);
        break;
    }
}

void AppendHtml(CChars& out, QStringView text)
{
    ForEachCodePoint(text, [&out](char32_t c) { AppendHtml(out, c); });
}

// The first character of a key-name setting; nothing for an empty one.
QString FirstCharacter(const QString& setting)
{
    if (setting.isEmpty())
        return {};
    const qsizetype n =
        setting.size() >= 2 && setting[0].isHighSurrogate() && setting[1].isLowSurrogate() ? 2 : 1;
    return setting.left(n);
}

// The paragraph ends of text copied as it stands: CR LF, also for a line break.
QByteArray PlainText(QString text)
{
    text.replace(QChar(u'\r'), QStringLiteral("\r\n"));
    text.replace(QChar(0x2028), QStringLiteral("\r\n"));
    return text.toUtf8();
}

// The text of pasted data: UTF-8 where it is offered or valid, else Windows-1252.
std::optional<QString> TextOf(const QMimeData& data)
{
    if (const auto utf8 = ClipboardTransaction::GetDataFrom(data, ClipboardFormat::UnicodeText))
        return QString::fromUtf8(*utf8);
    if (const auto bytes = ClipboardTransaction::GetDataFrom(data, ClipboardFormat::Text))
        return Cp1252ToUnicode(*bytes);
    return std::nullopt;
}

} // namespace

// ---- copy ---------------------------------------------------------------------------------------

CTestKeyLogView::ClipboardData CTestKeyLogView::GetClipboardData(ClipboardOperation operation)
{
    WaitCursor wait;
    const RichEdit& edit = GetRichEditCtrl();
    ClipboardData data;
    QString text;
    data.rtf = CRtfClip::StreamOut(edit, true, &text);
    data.text = PlainText(text);
    if (operation == ClipboardOperation::Copy)
        m_KeptRtf = data.rtf;
    return data;
}

void CTestKeyLogView::OnEditCopy()
{
    int start = 0, end = 0;
    GetRichEditCtrl().GetSel(start, end);
    if (start == end)
        return;
    WaitCursor wait;
    const ClipboardData base = GetClipboardData(ClipboardOperation::Copy);
    // What the copy falls back to when the texts cannot be made: the control's own data.
    const auto publishBase = [&base] {
        ClipboardTransaction transaction;
        transaction.Empty();
        transaction.SetData(ClipboardFormat::Text, base.text);
        transaction.SetData(ClipboardFormat::RichText, base.rtf);
        transaction.Close();
    };
    QByteArray html;
    QByteArray text;
    try {
        MakeClipboardTexts(&html, &text);
        ClipboardTransaction transaction;
        transaction.Empty();
        if (!text.isEmpty())
            transaction.SetData(ClipboardFormat::Text, text);
        if (!html.isEmpty())
            transaction.SetData(ClipboardFormat::Html, html);
        if (!m_KeptRtf.isEmpty())
            transaction.SetData(ClipboardFormat::RichText, m_KeptRtf);
        m_KeptRtf = QByteArray();
        transaction.Close();
    } catch (const std::bad_alloc&) {
        html = QByteArray();
        text = QByteArray();
        m_KeptRtf = QByteArray();
        publishBase();
        CpxMessageBox::ShowMessage(kOutOfMemoryMessage);
    } catch (const std::exception& error) {
        m_KeptRtf = QByteArray();
        publishBase();
        AppMessageBox(QString::fromLocal8Bit(error.what()), MB_ICONEXCLAMATION);
    }
    FlushInput();
}

char CTestKeyLogView::HtmlFontSize(int twips)
{
    return char('0' + std::clamp(4 * (twips / 480), 1, 7));
}

QByteArray CTestKeyLogView::MakeCfHtml(QByteArrayView fragment)
{
    static constexpr char kDocType[] =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n\r\n";
    static constexpr char kHead[] =
        "<HTML><HEAD><TITLE>KeyLog</TITLE></HEAD>\r\n\r\n<BODY><!--StartFragment-->";
    static constexpr char kTail[] = "<!--EndFragment--></BODY>\r\n</HTML>\r\n";
    static constexpr qsizetype kHeaderSize = 145;
    const qsizetype startHtml = kHeaderSize + qsizetype(sizeof(kDocType) - 1);
    const qsizetype startFragment = startHtml + qsizetype(sizeof(kHead) - 1);
    const qsizetype endFragment = startFragment + 5 + fragment.size() + 6;
    const qsizetype endHtml = endFragment + qsizetype(sizeof(kTail) - 1);
    if (endHtml > kMaxCfHtmlSize)
        return {};
    const auto number = [](qsizetype value) { return QByteArray::number(value).rightJustified(8, '0'); };
    QByteArray html;
    html.reserve(endHtml);
    html += "Version:1.0\r\n";
    html += "StartHTML:" + number(startHtml) + "\r\n";
    html += "EndHTML:" + number(endHtml) + "\r\n";
    html += "StartFragment:" + number(startFragment) + "\r\n";
    html += "EndFragment:" + number(endFragment) + "\r\n";
    html += "StartSelection:" + number(startFragment) + "\r\n";
    html += "EndSelection:" + number(endFragment) + "\r\n";
    html += kDocType;
    html += kHead;
    html += "<div>";
    html.append(fragment);
    html += "</div>";
    html += kTail;
    return html;
}

void CTestKeyLogView::MakeClipboardTexts(QByteArray* html, QByteArray* text)
{
    *html = QByteArray();
    *text = QByteArray();
    KeyLogHost* host = KeyLogHostOf();
    CRZDevice* device = host ? host->GetDevice() : nullptr;
    if (!device)
        return;
    device->BuildKeyGlyphTable();
    const CRZ608_Params* params = host->GetParams();
    const QString prefix =
        FirstCharacter(params ? params->m_SaveParams.m_strKeyTopNamePrefix : QStringLiteral("["));
    const QString suffix =
        FirstCharacter(params ? params->m_SaveParams.m_strKeyTopNameSuffix : QStringLiteral("]"));

    const RichEdit& edit = GetRichEditCtrl();
    int s = 0, e = 0;
    edit.GetSel(s, e);
    CChars plain("");
    CChars markup("");
    int previousSize = 0;
    QString previousFace;
    bool fontOpen = false;
    FragmentFormats formats(edit.GetDefaultCharFormat());
    const auto paragraphEnd = [&] {
        plain.Append("\r\n");
        markup.Append("<br>");
    };

    // The walk reads the document's fragments: the selection, the scroll position and
    // the modified flag stay as they are.
    for (QTextBlock block = document()->findBlock(s); block.isValid() && block.position() < e;
         block = block.next()) {
        // A block's fragments follow each other: their positions are counted, not looked up.
        int next = block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int base = next;
            next += fragment.length();
            const int from = std::max(s, base);
            const int to = std::min(e, next);
            if (from >= to)
                continue;
            const CharFormat format = formats.Of(fragment);
            const QString face = format.FaceName();
            const QByteArray faceBytes = face.toLatin1();
            const bool keyFont = !face.isEmpty() && device->IsKeyFont(faceBytes.constData());
            const QString fragmentText = fragment.text();
            for (int i = from; i < to; ++i) {
                const QChar c = fragmentText[i - base];
                if (IsLineEnd(c.unicode())) {
                    paragraphEnd();
                    continue;
                }
                if (c == u'\t') {
                    plain.AppendChar('\t');
                    if (i != e - 1)
                        markup.Append("&#9;");
                    continue;
                }
                // A pair makes one character.
                const bool pair =
                    c.isHighSurrogate() && i + 1 < to && fragmentText[i + 1 - base].isLowSurrogate();
                const QStringView character = QStringView(fragmentText).mid(i - base, pair ? 2 : 1);
                if (keyFont) {
                    const char* name = c.unicode() <= 0xFF ? device->GetKeyNameByGlyph(uint8_t(c.unicode()),
                                                                                       faceBytes.constData())
                                                           : nullptr;
                    AppendUtf8(plain, prefix);
                    if (name)
                        AppendUtf8(plain, Cp1252ToUnicode(name));
                    else
                        AppendUtf8(plain, character);
                    AppendUtf8(plain, suffix);
                } else {
                    AppendUtf8(plain, character);
                }
                if (format.yHeight != previousSize || face != previousFace) {
                    markup.Append(fontOpen ? "</font><font face=\"" : "<font face=\"");
                    AppendHtml(markup, face);
                    markup.Append("\", size=");
                    markup.AppendChar(HtmlFontSize(format.yHeight));
                    markup.AppendChar('>');
                    fontOpen = true;
                }
                AppendHtml(markup, character);
                previousSize = format.yHeight;
                previousFace = face;
                if (pair)
                    ++i;
            }
        }
        // The paragraph's own end, when the selection holds it.
        const int blockEnd = block.position() + block.length() - 1;
        if (blockEnd >= s && blockEnd < e)
            paragraphEnd();
    }
    markup.Append("</font>");

    if (plain.GetLength() > 0)
        *text = QByteArray(plain.GetData(), qsizetype(plain.GetLength()));
    // The markup is built as UTF-8 (a lone surrogate already made U+FFFD): it goes into
    // the envelope as it stands.
    *html = MakeCfHtml(QByteArrayView(markup.GetData(), qsizetype(markup.GetLength())));
    FlushInput();
}

// ---- what Qt asks of the control ---------------------------------------------------------------

QMimeData* CTestKeyLogView::createMimeDataFromSelection() const
{
    // A drag, and on X11 the selection after every key or mouse release that leaves one:
    // the clipboard and the kept rich text stay as they are.
    const ClipboardData data = const_cast<CTestKeyLogView*>(this)->GetClipboardData(ClipboardOperation::Drag);
    auto* mime = new QMimeData;
    ClipboardTransaction::Stage(*mime, ClipboardFormat::RichText, data.rtf);
    ClipboardTransaction::Stage(*mime, ClipboardFormat::Text, data.text);
    return mime;
}

bool CTestKeyLogView::canInsertFromMimeData(const QMimeData* source) const
{
    return source && QueryAcceptData(*source);
}

void CTestKeyLogView::insertFromMimeData(const QMimeData* source)
{
    if (source && CanEdit())
        PasteFrom(*source);
}

bool CTestKeyLogView::QueryAcceptData(const QMimeData& data) const
{
    LogDataFormats(data);
    return HasClipboardFormat(data, ClipboardFormat::RichText) ||
           HasClipboardFormat(data, ClipboardFormat::Text) ||
           HasClipboardFormat(data, ClipboardFormat::UnicodeText);
}

void CTestKeyLogView::LogDataFormats(const QMimeData& data) const
{
    // The formats the log names; HTML and the system's own formats give no line.
    static const std::array<ClipboardFormat, 6> kLogged = {
        ClipboardFormat::Text,   ClipboardFormat::UnicodeText, ClipboardFormat::RichText,
        ClipboardFormat::Bitmap, ClipboardFormat::Sylk,        ClipboardFormat::Files};
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
    AppDebugLog().Log("-----Formats---------\n");
    std::vector<ClipboardFormat> logged;
    for (const QString& type : data.formats()) {
        const std::optional<ClipboardFormat> format = ClipboardFormatFromMimeType(type);
        if (!format || std::find(kLogged.begin(), kLogged.end(), *format) == kLogged.end() ||
            std::find(logged.begin(), logged.end(), *format) != logged.end())
            continue;
        logged.push_back(*format);
        AppDebugLog().Log("%s\n", ClipboardFormatName(*format).toLatin1().constData());
    }
    AppDebugLog().Log("--------------------\n");
}

// ---- paste --------------------------------------------------------------------------------------

void CTestKeyLogView::OnEditPaste()
{
    if (!CanEdit())
        return;
    const QMimeData* content = CurrentClipboardBackend().Content();
    if (content)
        PasteFrom(*content);
}

void CTestKeyLogView::PasteFrom(const QMimeData& data)
{
    m_bUndoSaved = false;
    WaitCursor wait;
    CRtfClip* clip = Clip();
    if (!clip)
        return;
    // One look at the data: what is read now is what gets pasted.
    const std::optional<QByteArray> rtf = ClipboardTransaction::GetDataFrom(data, ClipboardFormat::RichText);
    const std::optional<QString> text = rtf ? std::nullopt : TextOf(data);
    if (!rtf && !text) {
        if (HasClipboardFormat(data, ClipboardFormat::Html))
            AppMessageBox(ResourceModule::LoadString(DocStringId::PasteHtmlOnly), MB_OK | MB_ICONINFORMATION);
        return;
    }

    RichEdit& edit = GetRichEditCtrl();
    RichEdit& hidden = *clip->m_wndEdit;
    hidden.SetByteFacePredicate(edit.ByteFaces());
    hidden.SetDefaultCharFormat(edit.GetDefaultCharFormat());
    hidden.SelectAll();
    hidden.Clear();

    QByteArray pasted;
    if (rtf) {
        // Into the empty control's selection, never as a whole text: a copied final
        // paragraph end stays a paragraph end.
        CRtfClip::StreamIn(hidden, *rtf, false);
        CharFormat plain;
        plain.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;
        plain.dwEffects = 0;
        plain.crTextColor = 0;
        hidden.SetCharFormatAll(plain);
        const ParaFormat paragraph = edit.GetParaFormat();
        hidden.SelectAll();
        hidden.SetParaFormat(paragraph);
        hidden.SetSel(0, hidden.GetTextLength());
        const QByteArray written = CRtfClip::StreamOut(hidden, true);
        CSubFile source;
        source.Write(written.constData(), uint32_t(written.size()));
        CSubFile filtered;
        CRtfClip::FilterRtf(filtered, source);
        pasted = filtered.Data();
    } else if (std::optional<RtfContent> lines = PlainTextAsRead(*text, hidden)) {
        InsertPasted(*lines);
        return;
    } else {
        PasteTextWithCaretFormat(*text, hidden);
        hidden.SetSel(0, hidden.GetTextLength());
        pasted = CRtfClip::StreamOut(hidden, true);
    }
    if (const std::optional<RtfContent> content = edit.ReadContent(pasted)) {
        InsertPasted(*content);
        return;
    }
    FlushInput();
    m_bRedoAllowed = false;
}

// Text the key log could not lay out (it would hang the view for good), or not without
// laying a letter out in time that grows with its marks, is refused whole, before
// anything changes, with the limit named. Input queued meanwhile is dropped also before the
// message, so that no key typed during the long paste answers it.
void CTestKeyLogView::InsertPasted(const RtfContent& content)
{
    RichEdit& edit = GetRichEditCtrl();
    const RichEdit::Room room = edit.RoomFor(content);
    if (room.fits)
        edit.InsertContent(content, RichEdit::StreamMode::Selection);
    FlushInput();
    m_bRedoAllowed = false;
    if (!room.fits) {
        const bool character = room.mostInCharacter > 0;
        const int most = character ? room.mostInCharacter : room.mostLines;
        const int shown = most >= 10000 ? most / 1000 * 1000 : most;
        const QByteArray number = QLocale().toString(shown).toUtf8();
        const uint32_t text = character ? DocStringId::PasteCharacterTooLong : DocStringId::PasteTooLong;
        AppMessageBox(
            CpxMessageBox::FormatText(ResourceModule::LoadString(text), 1, number.constData(), nullptr),
            MB_OK | MB_ICONEXCLAMATION);
    }
}

// Text of printable ASCII characters, tabs and line ends goes through the scratch
// control and the rich text unchanged: the writer puts each character as itself, an
// escape or \tab, and the reader gives it back as it was; every paragraph holds one
// run in the one format the text took, and all have the paragraph format of the
// scratch's first paragraph. So a sample of two lines around an empty one shows what
// that round trip makes of the formats (and of empty paragraphs), and the lines of the
// text are put into that form directly. Any other text, or a sample that reads back
// otherwise, takes the round trip itself.
std::optional<RtfContent> CTestKeyLogView::PlainTextAsRead(const QString& pastedText, RichEdit& hidden)
{
    // Read only from here on: a long text is never copied again.
    const QString text = QString(pastedText).remove(QChar(u'\0'));
    // Text that starts with a line end would leave the first paragraph empty, with a
    // format of its own (the scratch's first paragraph mark).
    if (text.isEmpty() || text.front() == u'\r' || text.front() == u'\n')
        return std::nullopt;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 0x20 && u < 0x7F) || u == u'\t' || u == u'\r' || u == u'\n'))
            return std::nullopt;
    }
    PasteTextWithCaretFormat(QStringLiteral("x\r\rx"), hidden);
    hidden.SetSel(0, hidden.GetTextLength());
    const std::optional<RtfContent> sample = GetRichEditCtrl().ReadContent(CRtfClip::StreamOut(hidden, true));
    // Emptied, the control is as it was (its first paragraph's formats stay): the round
    // trip may still follow.
    hidden.SelectAll();
    hidden.Clear();
    if (!sample || sample->paragraphs.size() != 3)
        return std::nullopt;
    const RtfParagraph& first = sample->paragraphs[0];
    const RtfParagraph& empty = sample->paragraphs[1];
    const RtfParagraph& last = sample->paragraphs[2];
    if (first.runs.size() != 1 || !empty.runs.empty() || last.runs.size() != 1 || !first.ended ||
        !empty.ended || last.ended || first.runs[0].text != u"x" || last.runs[0].text != u"x")
        return std::nullopt;
    const CharFormat& format = first.runs[0].format;
    for (const RtfParagraph& paragraph : sample->paragraphs) {
        if (!(paragraph.format == first.format) || !(paragraph.markFormat == format))
            return std::nullopt;
    }
    if (!(last.runs[0].format == format))
        return std::nullopt;

    // The lines as the scratch control makes paragraphs of them: CR LF, LF and CR end one.
    RtfContent content;
    content.paragraphs.reserve(size_t(text.count(u'\n')) + 1);
    qsizetype start = 0;
    for (qsizetype i = 0;; ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != u'\r' && text[i] != u'\n')
            continue;
        RtfParagraph& paragraph = content.paragraphs.emplace_back();
        paragraph.format = first.format;
        paragraph.markFormat = format;
        paragraph.ended = !end;
        if (i > start)
            paragraph.runs.push_back({format, text.mid(start, i - start)});
        if (end)
            break;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return content;
}

void CTestKeyLogView::PasteTextWithCaretFormat(const QString& text, RichEdit& hidden)
{
    CharFormat format = GetTypingFormat();
    const CharFormat selection = GetRichEditCtrl().GetSelectionCharFormat();
    format.dwMask |= CFM_SIZE;
    format.yHeight = selection.yHeight > 0 ? selection.yHeight : m_cfDefault.yHeight;
    hidden.SetSelectionCharFormat(format);
    QString clean = text;
    clean.remove(QChar(u'\0'));
    hidden.ReplaceSel(clean, false);
}
