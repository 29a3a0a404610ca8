/*
 * Checks ResourceModule's text lookup, keyed by resource and id. Texts come from the built-in
 * English table unless a language module is loaded, in which case that module's texts are used and
 * any id it lacks falls back to English. The fixture installs English and unloads any module
 * around each test. The tests cover replacing one module with another and loads that must fail
 * while keeping the active texts. They also check that a module of another table version is never
 * asked for its texts, and that other threads can keep looking up texts while modules change.
 */
#include "MessageTestFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <dlfcn.h>
#include <set>
#include <thread>
#include <utility>

namespace {

using ResourceModuleTest = MessageTest;

TEST_F(ResourceModuleTest, EnglishTableAnswersByResourceAndId)
{
    // LoadString searches kStringTable, which ItemText confirms at 419 by giving the same text for
    // id 100.
    EXPECT_EQ(ResourceModule::LoadString(57344), "Tavrin");
    EXPECT_EQ(ResourceModule::LoadString(45005), "OVR");
    EXPECT_EQ(ResourceModule::LoadString(45009), " ");
    EXPECT_EQ(ResourceModule::LoadString(40032),
              "The following characters cannot be used in a Key-Log record name.\n:\\/?*[]");
    EXPECT_EQ(ResourceModule::ItemText(kStringTable, 100), ResourceModule::LoadString(100));

    // An id missing from the table gives an empty string from LoadString and nullopt from
    // FindText.
    EXPECT_TRUE(ResourceModule::LoadString(40004).isEmpty());
    EXPECT_FALSE(ResourceModule::FindText(kStringTable, 40004).has_value());
    // The same id in another resource is another text.
    EXPECT_FALSE(ResourceModule::FindText(7, 57344).has_value());
}

TEST_F(ResourceModuleTest, EnglishTableHoldsEachIdOnce)
{
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const ResourceText& text : EnglishTexts()) {
        ASSERT_NE(text.utf8, nullptr) << text.id;
        EXPECT_TRUE(seen.emplace(text.resource, text.id).second) << "id " << text.id << " twice";
    }
}

TEST_F(ResourceModuleTest, FrenchModuleReplacesTextsUntilUnloaded)
{
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
    EXPECT_TRUE(ResourceModule::IsLanguageModuleLoaded());
    // 45005 changes from "OVR" to "SUR" while the French module is loaded.
    EXPECT_EQ(ResourceModule::LoadString(45005), "SUR");
    EXPECT_EQ(ResourceModule::LoadString(138), QString::fromUtf8("Mode émulateur"));

    ResourceModule::UnloadLanguageModule();
    EXPECT_FALSE(ResourceModule::IsLanguageModuleLoaded());
    EXPECT_EQ(ResourceModule::LoadString(45005), "OVR");
}

TEST_F(ResourceModuleTest, IdsTheModuleLacksComeFromEnglish)
{
    // The partial module supplies 40052 in the string table and a separate text under resource 7.
    // It lacks 40007, which therefore falls back to English.
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(PARTIAL_LANGUAGE_PATH));
    EXPECT_EQ(ResourceModule::LoadString(40052), QString::fromUtf8("Collez à partir de la cellule %1."));
    EXPECT_EQ(ResourceModule::ItemText(7, 40052), "Not the string table");
    EXPECT_EQ(ResourceModule::LoadString(40007), "There is no more playable data.");
    EXPECT_TRUE(ResourceModule::LoadString(40004).isEmpty());
}

TEST_F(ResourceModuleTest, ALaterModuleReplacesTheEarlierOne)
{
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(PARTIAL_LANGUAGE_PATH));
    // The partial module has no 45005, and "OVR" shows that the earlier French module is no longer
    // consulted.
    EXPECT_EQ(ResourceModule::LoadString(45005), "OVR");
    EXPECT_EQ(ResourceModule::LoadString(40052), QString::fromUtf8("Collez à partir de la cellule %1."));
}

TEST_F(ResourceModuleTest, AModuleThatCannotServeLeavesTheActiveTextsAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString junk = dir.filePath("libJunk.so");
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }
    // Every one of these paths must fail, whether it is empty, relative, missing, a folder, not a
    // library, a library without the export, or a module offering an empty table.
    const QString cases[] = {
        QString(),
        QStringLiteral("libVessil.so"), // relative: would search the library path
        dir.filePath("libMissing.so"),
        dir.path(), // a folder
        junk,
        QStringLiteral(RZ_PROGRAM_DIR "/libRZCommon.so"), // loads, but has no texts to offer
        QStringLiteral(EMPTY_LANGUAGE_PATH),              // offers an empty table
    };
    for (const QString& path : cases) {
        EXPECT_FALSE(ResourceModule::LoadLanguageModule(path)) << path.toStdString();
        EXPECT_FALSE(ResourceModule::IsLanguageModuleLoaded()) << path.toStdString();
        EXPECT_EQ(ResourceModule::LoadString(45005), "OVR") << path.toStdString();
    }

    // The same failures are repeated with a module loaded, and its texts must remain in use after
    // each one.
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
    for (const QString& path : cases) {
        EXPECT_FALSE(ResourceModule::LoadLanguageModule(path)) << path.toStdString();
        EXPECT_EQ(ResourceModule::LoadString(45005), "SUR") << path.toStdString();
    }
}

// A module of another version stays loaded, as every module once opened, but is never
// asked for its table.
TEST_F(ResourceModuleTest, AModuleOfAnotherVersionIsNeverAskedForItsTexts)
{
    for (const char* path : {OLDER_LANGUAGE_PATH, NEWER_LANGUAGE_PATH}) {
        EXPECT_FALSE(ResourceModule::LoadLanguageModule(QString::fromUtf8(path))) << path;
        EXPECT_FALSE(ResourceModule::IsLanguageModuleLoaded()) << path;
        EXPECT_EQ(ResourceModule::LoadString(45005), "OVR") << path;
        // RTLD_NOLOAD only finds a library that is already open, so a non-null handle shows the
        // module stayed loaded. The dlclose below releases the reference this call adds.
        void* module = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr) << path;
        const auto asked = reinterpret_cast<int (*)()>(::dlsym(module, "TimesAskedForTexts"));
        ASSERT_NE(asked, nullptr) << path;
        // TimesAskedForTexts counts calls to GetResourceTexts, so 0 shows the table was never
        // fetched.
        EXPECT_EQ(asked(), 0) << path;
        ::dlclose(module);
    }
}

TEST_F(ResourceModuleTest, LookupsFromOtherThreadsSurviveModuleChanges)
{
    std::atomic<bool> stop{false};
    std::atomic<int> badTexts{0};
    auto reader = [&] {
        while (!stop.load()) {
            const QString text = ResourceModule::LoadString(45005);
            // Any text other than the English or the French one means a reader saw a table in the
            // middle of a change.
            if (text != "OVR" && text != "SUR")
                ++badTexts;
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    // Fifty load and unload rounds run while both readers keep looking up texts.
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
        ResourceModule::UnloadLanguageModule();
    }
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(badTexts.load(), 0);
}

} // namespace
