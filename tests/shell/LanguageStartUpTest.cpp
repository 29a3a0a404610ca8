// Start-up takes the French interface only when the module is in the program folder and
// the user's language is French.
#include "QtTranslation.h"
#include "ResourceModule.h"
#include "ShellTestSupport.h"
#include "UserLocale.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

namespace {

using shell::ShellTest;

class shell_LanguageStartUp : public ShellTest {
protected:
    void TearDown() override
    {
        SetUserInterfaceLangIdOverride(kLangIdEnglish);
        ResourceModule::UnloadLanguageModule();
        RemoveQtTranslation();
        ShellTest::TearDown();
    }
};

TEST_F(shell_LanguageStartUp, LoadsTheModuleOnlyWhenPresentAndFrench)
{
    const bool qtCatalogue =
        QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm");
    const struct {
        bool modulePresent;
        uint16_t langId;
        bool french;
    } cases[] = {
        {true, kLangIdFrench, true},
        {true, kLangIdEnglish, false},
        {false, kLangIdFrench, false},
        {false, kLangIdEnglish, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A program folder without a model list: start-up ends at the model choice, after
        // the language has been chosen, with message 20 in that language.
        const QString folder = m_settings.Root() + QStringLiteral("/case%1/Tavrin/").arg(index++);
        ASSERT_TRUE(QDir().mkpath(folder));
        m_settings.UseProgramFolder(folder);
        if (c.modulePresent)
            ASSERT_TRUE(QFile::copy(RZ_VESSIL_PATH, folder + "libVessil.so"));
        SetUserInterfaceLangIdOverride(c.langId);
        m_boxes.Clear();
        m_app.reset();
        m_app = std::make_unique<CRZ608App>();

        EXPECT_FALSE(m_app->InitInstance({"-nTavrin"}));
        EXPECT_EQ(m_app->IsLangResource(), c.french) << c.modulePresent << " " << c.langId;
        EXPECT_EQ(ResourceModule::IsLanguageModuleLoaded(), c.french);
        if (qtCatalogue)
            EXPECT_EQ(IsQtTranslationInstalled(), c.french);
        ASSERT_EQ(m_boxes.Requests().size(), 1u);
        EXPECT_EQ(m_boxes.Requests()[0].caption, QStringLiteral("Tavrin"));
        EXPECT_EQ(m_boxes.Requests()[0].text.contains(QStringLiteral("problème")), c.french)
            << m_boxes.Requests()[0].text.toStdString();

        m_app->ExitInstance();
        EXPECT_FALSE(ResourceModule::IsLanguageModuleLoaded());
        EXPECT_FALSE(IsQtTranslationInstalled());
    }
}

} // namespace
