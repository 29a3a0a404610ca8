// The edit bar in the real main window: the View menu's tool-bar items, the bar's tips in
// both languages, its record combo following the key log, and a face chosen from its
// list reaching the key-log view.
#include "KeyLogShellFixture.h"
#include "ResourceModule.h"
#include "RichEdit.h"
#include "ShellTestSupport.h"
#include "base/CommandIds.h"
#include "keylog/CFontComboBox.h"
#include "keylog/CSubLogComboBox.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

namespace {

using namespace shell;

class EditBarShell : public KeyLogShellFixture {
protected:
    QString Tip(uint32_t id) const { return m_frame->Router().Action(id)->toolTip(); }
};

TEST_F(EditBarShell, TheViewMenuShowsAndHidesEachToolBar)
{
    CMainFrame& frame = Frame();
    ASSERT_TRUE(frame.KeyLogBar());
    EXPECT_FALSE(frame.KeyLogBar()->isHidden());
    for (uint32_t id : {Cmd::ViewToolBar, Cmd::ViewLogBar, Cmd::ViewKeyLogBar, Cmd::ViewBitmapBar}) {
        // The standard bar's control id is its command's.
        QToolBar* bar = frame.findChild<QToolBar*>(QStringLiteral("ToolBar%1").arg(id));
        ASSERT_TRUE(bar) << id;
        const bool shown = !bar->isHidden();
        EXPECT_EQ(frame.Router().QueryState(id).checked, shown) << id;
        ASSERT_TRUE(Command(id));
        EXPECT_EQ(bar->isHidden(), shown) << id;
        EXPECT_EQ(frame.Router().QueryState(id).checked, !shown) << id;
        ASSERT_TRUE(Command(id));
        EXPECT_EQ(bar->isHidden(), !shown) << id;
    }
}

TEST_F(EditBarShell, ButtonTipsInEnglishAndFrench)
{
    Frame();
    EXPECT_EQ(Tip(Cmd::KeyLogAdd), "Add");
    EXPECT_EQ(Tip(Cmd::KeyLogDelete), "Delete");
    EXPECT_EQ(Tip(Cmd::InsertPause), "Insert Pause");
    m_frame.reset();

    ASSERT_TRUE(ResourceModule::LoadLanguageModule(QStringLiteral(RZ_VESSIL_PATH)));
    Frame();
    EXPECT_EQ(Tip(Cmd::KeyLogAdd), "Ajouter");
    EXPECT_EQ(Tip(Cmd::KeyLogDelete), "Supprimer");
    EXPECT_EQ(Tip(Cmd::InsertPause), QString::fromUtf8("Insérer une pause"));
    m_frame.reset();
    ResourceModule::UnloadLanguageModule();
}

TEST_F(EditBarShell, TheRecordComboFollowsTheKeyLogAndAFaceFromTheListReachesTheView)
{
    CMainFrame& frame = Frame();
    ASSERT_TRUE(Command(Cmd::Editor));
    ASSERT_TRUE(Command(Cmd::FileNew));
    ASSERT_TRUE(Doc());
    CTestKeyLogView* view = Doc()->GetKeyLogView();
    CKeyLogBar& bar = *frame.KeyLogBar();
    ASSERT_TRUE(PumpUntil([&] { return bar.m_wndRecordCombo->isEnabled(); }));
    EXPECT_EQ(bar.m_wndRecordCombo->count(), 1);

    // A record added through the command is listed and selected.
    ASSERT_TRUE(Command(Cmd::KeyLogAdd));
    ASSERT_EQ(Doc()->GetRecordCount(), 2);
    EXPECT_EQ(bar.m_wndRecordCombo->count(), 2);
    EXPECT_EQ(bar.m_wndRecordCombo->currentText(), Doc()->GetRecordName(Doc()->m_nCurRecord));

    // A face picked from the list with the keyboard applies to the selected text.
    view->setFocus();
    QTest::keyClicks(view, "abc");
    view->GetRichEditCtrl().SelectAll();
    CFontComboBox& faces = *bar.m_wndFontCombo;
    int pick = -1;
    for (int i = 0; i < faces.count() && pick < 0; ++i) {
        if (!view->IsKeyFontFace(faces.itemText(i)) &&
            faces.itemText(i) != view->GetRichEditCtrl().GetCharFormat(0, 3).FaceName())
            pick = i;
    }
    ASSERT_GE(pick, 0);
    faces.setFocus();
    faces.setCurrentIndex(-1);
    QTest::keyClick(faces.lineEdit(), Qt::Key_Down);
    ASSERT_TRUE(faces.IsDroppedDown());
    faces.view()->setCurrentIndex(faces.model()->index(pick, 0));
    QTest::keyClick(faces.view(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] {
        return view->GetRichEditCtrl().GetCharFormat(0, 3).FaceName() == faces.itemText(pick);
    })) << view->GetRichEditCtrl().GetCharFormat(0, 3).FaceName().toStdString();
    EXPECT_EQ(view->GetRichEditCtrl().GetText(), "abc");
}

} // namespace
