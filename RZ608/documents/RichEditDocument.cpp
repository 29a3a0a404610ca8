/*
 * Ties a document to the first rich-edit view among its views. The modified state combines the
 * document's flag with the control's. Emptying the contents keeps the control's modified state.
 * Serialize moves RTF bytes between the archive's file and the control through StreamOutView and
 * StreamInView, and both of these set the byte-face predicate first.
 */
#include "RichEditDocument.h"

#include "Archive.h"
#include "FileException.h"
#include "RichEditView.h"
#include "base/AppDebugLog.h"

#include <vector>

RichEditDocument::RichEditDocument() = default;

RichEditDocument::~RichEditDocument() = default;

RichEditView* RichEditDocument::GetView() const
{
    // The first attached view that is a RichEditView is used; other kinds of view are skipped.
    for (View* view : Views()) {
        if (auto* richEdit = dynamic_cast<RichEditView*>(view))
            return richEdit;
    }
    return nullptr;
}

bool RichEditDocument::IsModified() const
{
    const RichEditView* view = GetView();
    return Document::IsModified() || (view && view->GetRichEditCtrl().GetModify());
}

void RichEditDocument::SetModifiedFlag(bool modified)
{
    Document::SetModifiedFlag(modified);
    if (RichEditView* view = GetView())
        view->GetRichEditCtrl().SetModify(modified);
}

void RichEditDocument::DeleteContents()
{
    if (RichEditView* view = GetView()) {
        RichEdit& edit = view->GetRichEditCtrl();
        // The control's modify flag is saved and put back, so emptying the text does not by itself
        // mark the document changed.
        const bool modified = edit.GetModify();
        edit.SelectAll();
        edit.ReplaceSel({}, false);
        edit.SetModify(modified);
    }
}

QByteArray RichEditDocument::StreamOutView() const
{
    RichEditView* view = GetView();
    if (!view)
        return {};
    RichEdit& edit = view->GetRichEditCtrl();
    edit.SetByteFacePredicate(ByteFaces());
    return edit.StreamOut(RichEdit::StreamMode::Whole);
}

bool RichEditDocument::StreamInView(QByteArrayView rtf)
{
    RichEditView* view = GetView();
    if (!view)
        return false;
    RichEdit& edit = view->GetRichEditCtrl();
    edit.SetByteFacePredicate(ByteFaces());
    const RichEdit::StreamInResult result = edit.StreamIn(rtf, RichEdit::StreamMode::Whole);
    if (result.droppedObjects > 0)
        AppLog(LOGFLAG_FRAME, "RichEditDocument::StreamInView dropped %d embedded objects\n",
               result.droppedObjects);
    return result.ok;
}

void RichEditDocument::Serialize(Archive& ar)
{
    DataFile* file = ar.GetFile();
    if (ar.IsStoring()) {
        const QByteArray rtf = StreamOutView();
        file->Write(rtf.constData(), uint32_t(rtf.size()));
        return;
    }
    QByteArray rtf;
    std::vector<char> chunk(64 * 1024);
    // Reads 64 KiB chunks until Read returns zero, gathering the whole file before one StreamIn
    // call.
    while (const uint32_t got = file->Read(chunk.data(), uint32_t(chunk.size())))
        rtf.append(chunk.data(), qsizetype(got));
    StreamInView(rtf);
}
