/*
 * Tests the list reader below the start-up choice: ReadModelList, FindBaseModel and
 * GetFirstModelSection. They run on lists the ModelChoice fixture writes into its sandbox, and
 * once on the installed program folder. The checks pin down how keys, values, repeated sections,
 * long texts and numbers are read.
 */
#include "ModelTestFixture.h"

using ModelList = ModelChoice;

TEST_F(ModelList, ReadsSectionsInFileOrderAsTheProfileReaderWould)
{
    const QString longName(300, QLatin1Char('n'));
    // Keys match in any case, and values are trimmed and lose their quotes. A missing ABSMark is
    // 0x01, 0x20 reads as hex, -3 stays negative, and 7abc reads as 7 from its leading digit.
    WriteList("[Lumbra]\nPath=Lumbra\nDllName=libLUMBRA.so\nBaseMODEL=1\nuserROM=1\n"
              "[Orvik]\npath = Orvik \nDLLNAME=\"libORVIK.so\"\nABSMark=0x20\nBaseMODEL=1\n"
              "[LUMBRA]\nPath=Other\nDllName=other.so\n" // a repeated section is never reached
              "[Long]\nPath=" +
              longName.toLatin1() + "\nDllName=x.so\nABSMark=-3\nuserROM=7abc\n");
    std::vector<CalcModelEntry> list;
    QString path;
    ASSERT_TRUE(app.ReadModelList(list, path));
    // The path of the file read is handed back.
    EXPECT_EQ(path, settings.ProgramFolderPath() + "ModelData.ini");
    ASSERT_EQ(list.size(), 3u);

    EXPECT_EQ(list[0].strName, "Lumbra");
    EXPECT_EQ(list[0].nABSMark, 0x01) << "the default of a missing ABSMark";
    EXPECT_EQ(list[0].nUserROM, 1);
    EXPECT_EQ(list[1].strPath, "Orvik");
    EXPECT_EQ(list[1].strDllName, "libORVIK.so");
    EXPECT_EQ(list[1].nABSMark, 0x20);
    EXPECT_EQ(list[1].nBaseMODEL, 1);
    EXPECT_EQ(list[2].strPath.size(), 255) << "texts are cut at 255 characters";
    EXPECT_EQ(list[2].nABSMark, -3);
    EXPECT_EQ(list[2].nUserROM, 7);

    QString name, basePath;
    // Lumbra and Orvik both set BaseMODEL; the first in file order is returned.
    ASSERT_TRUE(app.FindBaseModel(name, basePath));
    EXPECT_EQ(name, "Lumbra") << "the first base model";
    EXPECT_EQ(basePath, "Lumbra");
}

TEST_F(ModelList, AppendsToTheGivenList)
{
    WriteList("[Lumbra]\nPath=Lumbra\nDllName=libLUMBRA.so\n");
    // The list starts with one default entry, and reading adds after it rather than replacing it.
    std::vector<CalcModelEntry> list(1);
    QString path;
    ASSERT_TRUE(app.ReadModelList(list, path));
    EXPECT_EQ(list.size(), 2u);
    QString name = "unchanged", basePath = "unchanged";
    // Lumbra has no BaseMODEL key here, so no base model is found and the outputs keep their
    // values.
    EXPECT_FALSE(app.FindBaseModel(name, basePath)) << "no base model";
    EXPECT_EQ(name, "unchanged");
}

TEST_F(ModelList, FirstSectionTellsWhetherThereAreSeveral)
{
    struct Case {
        const char* list; // null: no file
        bool several;
        const char* first;
    };
    // The result is true only for two distinct sections, and a second section that differs only in
    // letter case counts as the same one. A missing file leaves first untouched, while an empty
    // file sets it empty.
    const Case cases[] = {
        {nullptr, false, "unchanged"},           {"", false, ""},
        {"[Lumbra]\n", false, "Lumbra"},         {"[Lumbra]\n[lumbra]\n", false, "Lumbra"},
        {"[Lumbra]\n[Orvik]\n", true, "Lumbra"},
    };
    for (const Case& c : cases) {
        QFile::remove(settings.ProgramFolderPath() + "ModelData.ini");
        if (c.list)
            WriteList(c.list);
        QString first = QStringLiteral("unchanged");
        EXPECT_EQ(app.GetFirstModelSection(first), c.several) << (c.list ? c.list : "no file");
        EXPECT_EQ(first, QString::fromLatin1(c.first));
    }
}

TEST(InstalledModelList, NamesTheLumbraModelInItsFolder)
{
    TempSettings settings;
    // Points at the installed program folder instead of the sandbox, so this reads the list that
    // ships.
    settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR));
    CRZ608App app;
    std::vector<CalcModelEntry> list;
    QString path;
    ASSERT_TRUE(app.ReadModelList(list, path));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].strName, "Lumbra") << "never the product title, which would mean a first run";
    EXPECT_EQ(list[0].strPath, "Lumbra");
    EXPECT_EQ(list[0].strDllName, "libLUMBRA.so");
    EXPECT_EQ(list[0].nBaseMODEL, 1);
    EXPECT_EQ(list[0].nABSMark, 1);
    EXPECT_EQ(list[0].nUserROM, 1);
}
