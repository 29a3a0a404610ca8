// Any bytes pasted into a key-log view holding keys and text: as rich text, as text, or
// both (the first byte chooses; both splits the rest in two). Nothing crashes or hangs;
// pasted text never takes a key face; the copy that follows has an "HTML Format"
// envelope whose numbers point at their places, and its rich text reads back to the
// view's text.
#include "Clipboard.h"
#include "FakeClipboard.h"
#include "KeyLogFuzz.h"
#include "RichEdit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

char kName[] = "fuzz_keylog_paste";

// The key-log view with a clipboard of the fuzz target's own.
struct Environment {
    KeyLogFuzz::Environment& keyLog = KeyLogFuzz::Env(kName);
    CTestKeyLogView* view = keyLog.view;
    FakeClipboard clipboard;
};

Environment& Env()
{
    static Environment* environment = new Environment;
    return *environment;
}

void Append(RichEdit& edit, const char* face, const QString& text)
{
    const int from = edit.GetTextLength();
    edit.SetSel(from, from);
    edit.ReplaceSel(text);
    CharFormat format;
    format.dwMask = CFM_FACE;
    format.SetFaceName(QString::fromLatin1(face));
    edit.SetCharFormat(from, edit.GetTextLength(), format);
}

int KeyFaceCount(CTestKeyLogView& view)
{
    RichEdit& edit = view.GetRichEditCtrl();
    int keys = 0;
    for (int i = 0; i < edit.GetTextLength(); ++i) {
        if (edit.GetTextRange(i, i + 1) != QStringLiteral("\r") &&
            view.IsKeyFontFace(edit.GetCharFormat(i, i + 1)))
            ++keys;
    }
    return keys;
}

int HeaderNumber(const QByteArray& envelope, const char* key)
{
    const qsizetype at = envelope.indexOf(key);
    return at < 0 ? -1 : envelope.mid(at + qsizetype(strlen(key)), 8).toInt();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Env();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Environment& env = Env();
    CTestKeyLogView& view = *env.view;
    RichEdit& edit = view.GetRichEditCtrl();
    edit.SelectAll();
    edit.Clear();
    Append(edit, "Arial", QStringLiteral("ab"));
    Append(edit, "DZW01", QStringLiteral("O"));
    Append(edit, "Arial", QStringLiteral("cd\ref"));
    edit.EmptyUndoBuffer();
    edit.SetSel(3, 3);

    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const int mode = data[0] % 3;
    env.clipboard.Clear();
    if (mode == 0) {
        env.clipboard.Offer(QStringLiteral("text/rtf"), "{\\rtf1" + bytes);
    } else if (mode == 1) {
        env.clipboard.Offer(QStringLiteral("text/plain;charset=utf-8"), bytes);
    } else {
        env.clipboard.Offer(QStringLiteral("text/rtf"), "{\\rtf1" + bytes.left(bytes.size() / 2));
        env.clipboard.Offer(QStringLiteral("text/plain"), bytes.mid(bytes.size() / 2));
    }
    view.OnEditPaste();
    if (mode == 1 && KeyFaceCount(view) != 1)
        std::abort(); // pasted text took a key face

    edit.SelectAll();
    QByteArray html;
    QByteArray text;
    view.MakeClipboardTexts(&html, &text);
    if (html.mid(HeaderNumber(html, "StartHTML:"), 6) != "<HTML>" ||
        html.mid(HeaderNumber(html, "StartFragment:"), 5) != "<div>" ||
        html.mid(HeaderNumber(html, "EndFragment:") - 6, 6) != "</div>" ||
        HeaderNumber(html, "EndHTML:") != html.size())
        std::abort();

    view.OnEditCopy();
    const auto rtf = ClipboardTransaction::GetData(ClipboardFormat::RichText);
    if (!rtf)
        std::abort();
    RichEdit back;
    back.SetByteFacePredicate(edit.ByteFaces());
    if (!back.StreamIn(*rtf, RichEdit::StreamMode::Whole).ok || back.GetText() != edit.GetText())
        std::abort();
    edit.EmptyUndoBuffer();
    return 0;
}
