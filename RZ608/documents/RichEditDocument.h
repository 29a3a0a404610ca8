#pragma once

// A document whose content is its rich-edit view's text. Its modified flag is its own
// flag or the view's (either counts; both clear together), and it moves the view's text
// in and out as RTF.
#include "Document.h"
#include "RtfContent.h"

#include <QByteArray>

class RichEditView;

class RichEditDocument : public Document {
    Q_OBJECT
public:
    RichEditDocument();
    ~RichEditDocument() override;

    RichEditView* GetView() const;

    bool IsModified() const override;
    void SetModifiedFlag(bool modified = true) override;
    void DeleteContents() override;
    // The whole text as RTF, straight to and from the archive's file.
    void Serialize(Archive& ar) override;

    // No embedded objects: the reader leaves them out.
    virtual void* CreateClientItem() { return nullptr; }

    // The view's whole text as RTF, and the view's text replaced from RTF (one edit, no
    // undo). Without a view: empty, and false.
    QByteArray StreamOutView() const;
    bool StreamInView(QByteArrayView rtf);

protected:
    // Faces whose characters are bytes; none by default.
    virtual ByteFacePredicate ByteFaces() const { return {}; }
};
