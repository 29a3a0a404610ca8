// Any bytes through the RTF reader, replacing a whole document and a selection inside
// one. Nothing crashes, hangs or grows beyond the input; and whatever was read, written
// out and read again, gives the same text.
#include "RichEdit.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace {

bool IsKeyFace(const QString& face)
{
    return face.startsWith(u"DZW");
}

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "fuzz_rtf_read";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

void CheckRewrite(RichEdit& edit)
{
    RichEdit copy;
    copy.SetByteFacePredicate(IsKeyFace);
    if (!copy.StreamIn(edit.StreamOut(RichEdit::StreamMode::Whole), RichEdit::StreamMode::Whole).ok)
        std::abort();
    if (copy.GetText() != edit.GetText())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    App();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    App();
    const QByteArrayView rtf(data, qsizetype(size));

    RichEdit whole;
    whole.SetByteFacePredicate(IsKeyFace);
    const RichEdit::StreamInResult read = whole.StreamIn(rtf, RichEdit::StreamMode::Whole);
    // At most one character (or a surrogate pair) for every byte read.
    if (read.inserted > qsizetype(size) * 2)
        std::abort();
    CheckRewrite(whole);

    RichEdit selection;
    selection.SetByteFacePredicate(IsKeyFace);
    selection.ReplaceSel("before\rafter");
    selection.SetSel(3, 9);
    const RichEdit::StreamInResult inserted = selection.StreamIn(rtf, RichEdit::StreamMode::Selection);
    if (inserted.ok != read.ok)
        std::abort();
    if (inserted.ok && !selection.CanUndo())
        std::abort();
    CheckRewrite(selection);
    return 0;
}
