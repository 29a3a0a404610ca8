// The about box: what it shows with and without a device, installation values and an
// engine, and where its link goes.
#include "about/AboutDlg.h"
#include "messages/EnglishTexts.h"
#include "FakeShellOpener.h"
#include "StubDevice.h"
#include "TempSettings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Gives the dialog a 48-pixel red icon, so the test can see it is scaled down to 32 pixels.
class IconDevice : public StubDevice {
public:
    QIcon GetMainIcon() override
    {
        QPixmap pixmap(48, 48);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
};

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from a valid temporary settings store with the English texts installed.
        ASSERT_TRUE(m_settings.IsValid());
        InstallEnglishTexts();
    }

    // Reads the text of the dialog's control with the given id.
    QString Text(CAboutDlg& dialog, int id) { return dialog.Control(id)->text(); }

    TempSettings m_settings;
    IconDevice m_device;
};

TEST_F(AboutTest, ShowsTitleVersionAndAnEmptyOSVersionWithoutEngine)
{
    // Major 3 and Minor 10 show as "03.10.0000.0000": each field has two digits, and the two
    // fields that are not written show as zeros.
    ASSERT_TRUE(m_settings.WriteInstall("Tavrin", "[Version]\nMajor=3\nMinor=10\n"));
    CAboutDlg dialog(&m_device);
    dialog.m_strProgramFolder = QStringLiteral("Tavrin");
    dialog.m_strModelFolder = QStringLiteral("Lumbra");
    ASSERT_TRUE(dialog.OnInitDialog());

    EXPECT_EQ(dialog.windowTitle(), "About Tavrin");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_TITLE), "Tavrin");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_VERSION), "Tavrin Version 03.10.0000.0000");
    // With no engine the label stands with nothing after it.
    EXPECT_EQ(Text(dialog, IDC_ABOUT_OSVERSION), "OS Version ");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_EMPTY), "");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_VISIT), "Visit our Education website at:");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_JPEG), "This application uses libraries by the Independent JPEG Group.");
    EXPECT_FALSE(Text(dialog, IDC_ABOUT_NOTICE).isEmpty());
    ASSERT_FALSE(dialog.Icon()->pixmap().isNull());
    // The 48 by 48 icon from IconDevice is shown at 32 by 32.
    EXPECT_EQ(dialog.Icon()->pixmap().size(), QSize(32, 32));
    // Its size is fixed and holds every text.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_GE(dialog.width(), dialog.Control(IDC_ABOUT_JPEG)->sizeHint().width());
}

TEST_F(AboutTest, WithoutInstallationValuesOrDeviceShowsOnlyTheLabels)
{
    // No device and no installation values yet: the version label has no number, the title is
    // empty and there is no icon.
    CAboutDlg dialog(nullptr);
    dialog.m_strProgramFolder = QStringLiteral("Tavrin");
    dialog.OnInitDialog();
    EXPECT_EQ(Text(dialog, IDC_ABOUT_VERSION), "Tavrin Version ");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_TITLE), "");
    EXPECT_TRUE(dialog.Icon()->pixmap().isNull());

    // Only one of the two values: still no version.
    ASSERT_TRUE(m_settings.WriteInstall("Tavrin", "[Version]\nMajor=3\n"));
    CAboutDlg half(nullptr);
    half.m_strProgramFolder = QStringLiteral("Tavrin");
    half.OnInitDialog();
    EXPECT_EQ(Text(half, IDC_ABOUT_VERSION), "Tavrin Version ");
}

TEST_F(AboutTest, TheLinkOpensTheSiteOfTheBuild)
{
    FakeShellOpener opener;
    CAboutDlg dialog(&m_device);
    dialog.OnInitDialog();
    CUrlLinkedStaticText* link = dialog.Link();
    // The address comes from the IDS_SITE_URL string resource, and the link shows the address
    // itself.
    EXPECT_EQ(link->Address(), ResourceModule::LoadString(IDS_SITE_URL));
    EXPECT_EQ(link->DisplayText(), link->Address());
    EXPECT_TRUE(link->Address().startsWith("https://"));
    // 0xFF0000 in the COLORREF layout is pure blue.
    EXPECT_EQ(link->TextColor(), 0xFF0000u);
    // Painting first makes the link's font and measures its text; without that, a click opens
    // nothing.
    dialog.grab();
    // The press at (1, 1) falls on the painted text, so exactly one address is opened.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), link->mapToGlobal(QPointF(1, 1)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(link, &press);
    ASSERT_EQ(opener.Urls().size(), 1u);
    EXPECT_EQ(opener.Urls()[0].toString(), link->Address());
}

} // namespace
