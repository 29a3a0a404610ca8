// Every text the user sees comes from the language tables: with the English rows marked
// as pseudo-texts, every menu entry, tip, label, button, tab, list entry and title shows
// the marks; in French, access keys are unique in each menu and no text is cut.
#include "about/AboutDlg.h"
#include "models/CalcModelDlg.h"
#include "ControlId.h"
#include "messages/EnglishTexts.h"
#include "MessageBoxes.h"
#include "QtTranslation.h"
#include "ResourceModule.h"
#include "ShellTestSupport.h"
#include "mainframe/KeyLogStatusBar.h"
#include "options/Option.h"
#include "options/OptionPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <set>
#include <string>
#include <vector>

namespace {

using shell::ShellTest;

// The marks that Pseudo puts around each field; Marked only looks for both somewhere in a text.
const QString kOpen = QStringLiteral("‹");
const QString kClose = QStringLiteral("›");

// Each field of a text (split at line feeds and tabs) wrapped in the marks.
QString Pseudo(const QString& text)
{
    // Line feeds and tabs stay outside the marks: "Open\tCtrl+O" becomes "‹Open›\t‹Ctrl+O›", and
    // an empty text becomes "‹›".
    QString out;
    QString field;
    for (QChar c : text) {
        if (c == u'\n' || c == u'\t') {
            out += kOpen + field + kClose + c;
            field.clear();
        } else {
            field += c;
        }
    }
    return out + kOpen + field + kClose;
}

bool Marked(const QString& text)
{
    // Checks only that both marks are present, so a text that joins a table text with other words
    // still counts as marked.
    return text.contains(kOpen) && text.contains(kClose);
}

class shell_French : public ShellTest {
protected:
    // The Qt translation is removed, the language module unloaded and the English texts put back
    // before the base teardown, so the next test starts in English.
    void TearDown() override
    {
        RemoveQtTranslation();
        ResourceModule::UnloadLanguageModule();
        InstallEnglishTexts();
        ShellTest::TearDown();
    }

    // The first loop fills m_storage completely before any c_str() pointer is taken, because a
    // push_back that reallocates can move short strings and leave earlier pointers dangling.
    // m_pseudo points into m_storage, so both must stay alive while the built-in table is in use.
    void InstallPseudoTexts()
    {
        for (const ResourceText& text : EnglishTexts())
            m_storage.push_back(Pseudo(QString::fromUtf8(text.utf8)).toStdString());
        size_t index = 0;
        for (const ResourceText& text : EnglishTexts())
            m_pseudo.push_back({text.resource, text.id, m_storage[index++].c_str()});
        ResourceModule::SetBuiltIn(m_pseudo);
    }

    // Every text of a window and its children that the tables give.
    static void ExpectMarked(QWidget* window, const std::set<QWidget*>& data = {})
    {
        // Checks the title, labels, buttons, tab texts and list entries. Empty texts, widgets in
        // data, and buttons whose parent is a dialog button box are skipped.
        const std::string where = window->objectName().toStdString();
        if (!window->windowTitle().isEmpty())
            EXPECT_TRUE(Marked(window->windowTitle()))
                << where << ": " << window->windowTitle().toStdString();
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!data.count(label) && !label->text().isEmpty())
                EXPECT_TRUE(Marked(label->text())) << where << ": " << label->text().toStdString();
        }
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (data.count(button) || button->text().isEmpty() ||
                qobject_cast<QDialogButtonBox*>(button->parent()))
                continue;
            EXPECT_TRUE(Marked(button->text())) << where << ": " << button->text().toStdString();
        }
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_TRUE(Marked(tabs->tabText(i))) << where << ": " << tabs->tabText(i).toStdString();
        }
        for (QComboBox* list : window->findChildren<QComboBox*>()) {
            if (data.count(list))
                continue;
            for (int i = 0; i < list->count(); ++i)
                EXPECT_TRUE(Marked(list->itemText(i))) << where << ": " << list->itemText(i).toStdString();
        }
    }

    static void ExpectMenuMarked(QMenu* menu)
    {
        EXPECT_TRUE(Marked(menu->title())) << menu->title().toStdString();
        // Menus filled on demand are filled first, so their generated entries are checked too.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            if (QMenu* sub = action->menu()) {
                ExpectMenuMarked(sub);
                continue;
            }
            // Hidden entries without text are skipped; every other entry must have a marked text
            // and tool tip, and a marked status tip when it has one.
            if (!action->isVisible() && action->text().isEmpty())
                continue;
            EXPECT_TRUE(Marked(action->text())) << action->text().toStdString();
            if (!action->statusTip().isEmpty())
                EXPECT_TRUE(Marked(action->statusTip())) << action->statusTip().toStdString();
            EXPECT_TRUE(Marked(action->toolTip()))
                << action->text().toStdString() << " tip " << action->toolTip().toStdString();
        }
    }

    // No two entries of one menu level share an access key.
    static void ExpectUniqueAccessKeys(const QList<QAction*>& actions, const QString& where)
    {
        // The key is the character after the first '&', lowercased ("&Fichier" gives 'f'). Entries
        // without '&', or with '&' last, are ignored, and each submenu gets a set of its own.
        std::set<QChar> keys;
        for (QAction* action : actions) {
            const QString text = action->text();
            const qsizetype mark = text.indexOf(u'&');
            if (action->isSeparator() || mark < 0 || mark + 1 >= text.size())
                continue;
            const QChar key = text[mark + 1].toLower();
            EXPECT_TRUE(keys.insert(key).second) << where.toStdString() << ": " << text.toStdString();
            if (QMenu* sub = action->menu())
                ExpectUniqueAccessKeys(sub->actions(), sub->title());
        }
    }

    static void ExpectNothingCut(QWidget* window)
    {
        // Shown so that layouts give real sizes; each visible label, button or list must be at
        // least as wide as its size hint. Only width is checked, and the window is hidden again
        // afterwards.
        window->show();
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                qobject_cast<QComboBox*>(widget)) {
                EXPECT_GE(widget->width(), widget->sizeHint().width())
                    << window->objectName().toStdString() << ": " << widget->objectName().toStdString();
            }
        }
        window->hide();
    }

    // Backing strings for m_pseudo's text pointers.
    std::vector<std::string> m_storage;
    std::vector<ResourceText> m_pseudo;
};

TEST_F(shell_French, EveryTextOfTheWindowsComesFromTheTables)
{
    InstallPseudoTexts();
    CMainFrame& frame = MakeFrame();
    EXPECT_TRUE(Marked(frame.windowTitle()));
    for (QAction* action : frame.menuBar()->actions())
        ExpectMenuMarked(action->menu());
    for (QToolBar* bar : frame.findChildren<QToolBar*>())
        EXPECT_TRUE(Marked(bar->windowTitle())) << bar->objectName().toStdString();
    for (QDockWidget* bar : frame.findChildren<QDockWidget*>())
        EXPECT_TRUE(Marked(bar->windowTitle())) << bar->objectName().toStdString();
    EXPECT_TRUE(Marked(frame.StatusBar()->currentMessage()));

    CAboutDlg about(frame.GetDevice(), &frame);
    // OnInitDialog is called directly, which fills the texts without running the dialog.
    about.OnInitDialog();
    ExpectMarked(&about);

    COption sheet(&m_app->GetAppParams(), &frame);
    // Each page is made active once, so the check below covers the widgets of every page.
    for (int page = 0; page < sheet.PageCount(); ++page)
        sheet.SetActivePage(page);
    // The minutes and seconds are numbers, the languages key-top glyphs.
    std::set<QWidget*> data;
    // These controls show numbers and key-top glyphs, not table texts, so they are passed as data.
    for (int id : {20000, 20001})
        data.insert(FindChildByControlId(sheet.Page(1), id));
    data.insert(FindChildByControlId(sheet.Page(2), 20007));
    ExpectMarked(&sheet, data);

    std::vector<CalcModelEntry> models(2);
    models[0].strName = QStringLiteral("Lumbra");
    models[1].strName = QStringLiteral("Other");
    // Both dialog modes are checked; their radio buttons show model names, which are data.
    for (int mode : {CCalcModelDlg::ModeChange, CCalcModelDlg::ModeFirstRun}) {
        CCalcModelDlg dialog(models, QString(), mode, QStringLiteral("Lumbra"), nullptr, &frame);
        dialog.OnInitDialog();
        ExpectMarked(&dialog, {dialog.RadioButton(0), dialog.RadioButton(1)});
    }
}

TEST_F(shell_French, FrenchMenusHaveUniqueAccessKeysAndNoTextIsCut)
{
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
    CMainFrame& frame = MakeFrame();
    ExpectUniqueAccessKeys(frame.menuBar()->actions(), QStringLiteral("menu bar"));
    // The first and last menu bar entries must show the French texts with their access keys.
    EXPECT_EQ(frame.menuBar()->actions().first()->text(), "&Fichier");
    EXPECT_EQ(frame.menuBar()->actions().last()->text(), "Aid&e");

    CAboutDlg about(frame.GetDevice(), &frame);
    about.OnInitDialog();
    EXPECT_EQ(about.windowTitle(), "À propos de Tavrin");
    ExpectNothingCut(&about);
    COption sheet(&m_app->GetAppParams(), &frame);
    EXPECT_EQ(sheet.windowTitle(), "Options");
    // Each page is checked while it is the active one.
    for (int page = 0; page < sheet.PageCount(); ++page) {
        sheet.SetActivePage(page);
        ExpectNothingCut(&sheet);
    }
    std::vector<CalcModelEntry> models(2);
    models[0].strName = QStringLiteral("Lumbra");
    models[1].strName = QStringLiteral("Other");
    CCalcModelDlg dialog(models, QString(), CCalcModelDlg::ModeChange, QStringLiteral("Lumbra"), nullptr,
                         &frame);
    dialog.OnInitDialog();
    ExpectNothingCut(&dialog);
}

TEST_F(shell_French, QtsOwnButtonsSpeakFrench)
{
    // Skipped when the Qt French catalogue is not installed, since Qt's own button texts cannot
    // then be French.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm"))
        GTEST_SKIP() << "Qt's French catalogue is not installed (qt6-translations-l10n)";
    ASSERT_TRUE(InstallQtTranslation(QStringLiteral("fr")));
    MessageBoxRequest request;
    request.text = QStringLiteral("?");
    request.caption = QStringLiteral("Tavrin");
    request.style = MB_OKCANCEL;
    const auto box = BuildMessageBox(request);
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << button->text().remove(u'&');
    EXPECT_TRUE(texts.contains(QStringLiteral("Annuler"))) << texts.join(",").toStdString();
}

} // namespace
