#pragma once

// A key-log view on a document, inside a stand-in main window whose device is the real
// Lumbra device (its key-font tables decide what a key is).
#include "CommandRouter.h"
#include "DocumentFixture.h"
#include "messages/EnglishTexts.h"
#include "FakeTimerHost.h"
#include "settings/RZ608_Params.h"
#include "RZDevice1.h"
#include "RZMessages.h"
#include "keylog/CKeyLogBar.h"
#include "keylog/CKeyTop.h"
#include "keylog/CTestKeyLogFrame.h"

#include <QTest>

// Also the edit bar's owner: it records the bar's notices (but the many format queries)
// and, unless told not to, hands
// them to the key-log view as the main window does; its command router is the
// one the bar's buttons and the view's updates find.
class LumbraHost : public FakeKeyLogHost, public KeyLogBarOwner {
public:
    LumbraHost() { router.setParent(this); }
    CRZDevice* GetDevice() const override { return withDevice ? const_cast<CRZDevice1*>(&lumbra) : nullptr; }
    CRZ608_Params* GetParams() const override { return const_cast<CRZ608_Params*>(&params); }
    LRESULT OnEditBarNotify(int32_t code, CharFormat* format) override
    {
        if (code != int32_t(KLN_GETFORMAT))
            notices.push_back({code, format ? *format : CharFormat{}});
        CTestKeyLogView* keyLog = GetKeyLogView();
        return forwardNotices && keyLog ? keyLog->OnEditBarNotify(code, format) : 0;
    }

    struct Notice {
        int32_t code;
        CharFormat format;
    };
    CRZDevice1 lumbra;
    CRZ608_Params params;
    bool withDevice = true;
    std::vector<Notice> notices;
    bool forwardNotices = true;
    CommandRouter router;
};

class KeyLogViewFixture : public ::testing::Test {
protected:
    KeyLogViewFixture()
    {
        InstallEnglishTexts();
        SetCurrentProfileName(QStringLiteral("Lumbra"));
        CTestKeyLogView::ResetClassState();
        RegisterDocTemplates(manager, StandInPictureFactories());
        manager.SetRecentFileList(&recent);
        doc = dynamic_cast<CTestKeyLogDoc*>(manager.Templates()[0]->OpenDocumentFile({}, true));
        view = doc ? doc->GetKeyLogView() : nullptr;
        if (view) {
            view->GetParentFrame()->resize(600, 400);
            view->GetParentFrame()->show();
        }
    }
    ~KeyLogViewFixture() override
    {
        manager.CloseAllDocuments();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    RichEdit& Edit() { return view->GetRichEditCtrl(); }

    // Appends text in a face at the end, leaving the caret at the end.
    void Append(const char* face, const QString& text)
    {
        const int end = Edit().GetTextLength();
        Edit().SetSel(end, end);
        CharFormat format;
        format.dwMask = CFM_FACE | CFM_COLOR;
        format.SetFaceName(QString::fromLatin1(face));
        Edit().SetSelectionCharFormat(format);
        Edit().ReplaceSel(text);
        const int after = Edit().GetTextLength();
        Edit().SetCharFormat(end, after, format);
        Edit().SetSel(after, after);
    }
    // Appends text in a face at a size in points.
    void AppendSized(const char* face, const QString& text, int points)
    {
        const int from = Edit().GetTextLength();
        Append(face, text);
        CharFormat size;
        size.dwMask = CFM_SIZE;
        size.yHeight = points * 20;
        Edit().SetCharFormat(from, Edit().GetTextLength(), size);
    }
    QString FaceAt(int position) { return Edit().GetCharFormat(position, position + 1).FaceName(); }
    // Whether the view's update handler enables the command now.
    bool Enabled(uint32_t id)
    {
        CommandUi ui;
        view->OnUpdateCommand(id, ui);
        return ui.enabled;
    }
    void Clean()
    {
        doc->SetModifiedFlag(false);
        Edit().EmptyUndoBuffer();
    }

    TempSettings settings;
    FakeMessageBoxes boxes;
    FakeFileDialogs dialogs;
    LumbraHost host;
    RecentFileList recent;
    CRZDocManager manager;
    CTestKeyLogDoc* doc = nullptr;
    CTestKeyLogView* view = nullptr;
};
