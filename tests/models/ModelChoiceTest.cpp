/*
 * Runs the start-up model choice end to end through the ModelChoice fixture. Each test writes a
 * model list and the plug-in files it wants present, sets the saved model and version, and may
 * script what the user does in the dialog. ChooseModelAtStartUp then decides whether to ask, which
 * model to take and what to write back. Results are read from the app's getters, from the profile
 * as reread from disk, from the dialog-run counter and from the recorded message-box codes: 20 for
 * an unusable list and 62 when no plug-in file can be found.
 */
#include "ModelTestFixture.h"

TEST_F(ModelChoice, FirstRunWithOneModelTakesItWithoutAsking)
{
    // With a single section the model is taken without a dialog, and its keys fill every getter,
    // the application name included.
    WriteList("[Lumbra]\nPath=Lumbra\nDllName=libLUMBRA.so\nBaseMODEL=1\nABSMark=1\nuserROM=1\nPCLang=9\n");
    Write("Lumbra/libLUMBRA.so");
    ASSERT_TRUE(app.ChooseModelAtStartUp());

    EXPECT_EQ(dialogRuns, 0);
    EXPECT_EQ(app.GetModelName(), "Lumbra");
    EXPECT_EQ(app.GetModelFolder(), "Lumbra");
    EXPECT_EQ(app.GetAppNameText(), "Lumbra");
    EXPECT_EQ(app.GetDllName(), "libLUMBRA.so");
    EXPECT_EQ(app.GetABSMark(), 1);
    EXPECT_EQ(app.GetUserROM(), 1);
    EXPECT_FALSE(app.HasSeveralModels());
    EXPECT_EQ(SavedModelName(), "Lumbra");
    // The saved version becomes the installed 3.10 set by the fixture.
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nMajor, 3);
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nMinor, 10);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ModelChoice, FirstRunPreselectsTheModelOfTheUsersLanguage)
{
    WriteList(kThreeModels);
    Write("Lumbra/libLUMBRA.so");
    // Primary id 0x0C is 12; Orvik has 9 while Lumbra and Sendal both have 12, so the first match,
    // Lumbra at index 1, is preselected.
    SetUserDefaultLangIdOverride(0x040C); // French
    script = [](CCalcModelDlg& dialog) {
        EXPECT_FALSE(dialog.CancelButton()->isVisible());
        PressEscape(dialog); // ignored on a first run
        EXPECT_TRUE(dialog.isVisible());
        dialog.OkButton()->click();
    };
    ASSERT_TRUE(app.ChooseModelAtStartUp());

    EXPECT_EQ(dialogRuns, 1);
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(app.GetModelName(), "Lumbra");
    // Lumbra's ABSMark 0x1F3 keeps only 0xF3.
    EXPECT_EQ(app.GetABSMark(), 0xF3); // the low byte
    EXPECT_TRUE(app.HasSeveralModels());
    EXPECT_EQ(SavedModelName(), "Lumbra");
}

TEST_F(ModelChoice, TheUsersClickDecides)
{
    WriteList(kThreeModels);
    // Orvik's plug-in is left out; Sendal, the model clicked below, has its file, so it is taken.
    Write("Sendal/libSENDAL.so");
    Write("Lumbra/libLUMBRA.so");
    script = [](CCalcModelDlg& dialog) {
        dialog.RadioButton(2)->click();
        dialog.OkButton()->click();
    };
    ASSERT_TRUE(app.ChooseModelAtStartUp());
    EXPECT_EQ(preselected, 0); // English (the default here) matches nobody's PCLang but the first
    EXPECT_EQ(app.GetModelName(), "Sendal");
    EXPECT_EQ(app.GetAppNameText(), "Sendal");
    EXPECT_EQ(SavedModelName(), "Sendal");
}

TEST_F(ModelChoice, AFolderStartingWithAColonIsAFolderOfTheProgramFolder)
{
    // The colon path is kept as written, and its plug-in is found under the program folder at that
    // relative path.
    WriteList("[Lumbra]\nPath=:Lumbra\nDllName=libLUMBRA.so\n");
    Write(":Lumbra/libLUMBRA.so");
    ASSERT_TRUE(app.ChooseModelAtStartUp());
    EXPECT_EQ(app.GetModelFolder(), ":Lumbra");
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ModelChoice, SavedNameInAnotherLetterCaseFallsBackToTheBaseModel)
{
    WriteList(kThreeModels);
    Write("Orvik/libORVIK.so");
    Write("Lumbra/libLUMBRA.so");
    // The saved version equals the installed 3.10, so no dialog runs; name matching is
    // case-sensitive, so orvik finds no section, and the base model is taken and saved instead.
    SaveState("orvik", 3, 10);
    ASSERT_TRUE(app.ChooseModelAtStartUp());
    EXPECT_EQ(dialogRuns, 0);
    EXPECT_EQ(app.GetModelName(), "Lumbra");
    EXPECT_EQ(SavedModelName(), "Lumbra");
}

TEST_F(ModelChoice, UpgradePreselectsTheSavedModelAndEscapeTakesTheBaseModel)
{
    WriteList(kThreeModels);
    Write("Sendal/libSENDAL.so");
    Write("Lumbra/libLUMBRA.so");
    // 3.9 is older than 3.10, which is an upgrade: the dialog opens on the saved Sendal at index
    // 2, and Escape falls back to the base model.
    SaveState("Sendal", 3, 9);
    script = [](CCalcModelDlg& dialog) { PressEscape(dialog); };
    ASSERT_TRUE(app.ChooseModelAtStartUp());
    EXPECT_EQ(preselected, 2);
    EXPECT_EQ(app.GetModelName(), "Lumbra");
    EXPECT_EQ(SavedModelName(), "Lumbra");
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nMinor, 10) << "modes 1 and 2 take the installed version";
}

TEST_F(ModelChoice, UpgradeEscapeWithoutTheBaseModelsFileEndsWith62)
{
    WriteList(kThreeModels);
    Write("Sendal/libSENDAL.so");
    // 2.99 is older too, but after Escape the base model has no plug-in file, so the start fails
    // with message 62 alone.
    SaveState("Sendal", 2, 99);
    script = [](CCalcModelDlg& dialog) { PressEscape(dialog); };
    EXPECT_FALSE(app.ChooseModelAtStartUp());
    EXPECT_EQ(MessageCodes(), std::vector<int>{62});
}

TEST_F(ModelChoice, MissingPluginFileTakesTheBaseModel)
{
    WriteList(kThreeModels);
    Write("Lumbra/libLUMBRA.so");
    // Same version, so no dialog; Orvik's file is missing and the base model's exists, so Lumbra
    // is taken without any message.
    SaveState("Orvik", 3, 10);
    ASSERT_TRUE(app.ChooseModelAtStartUp());
    EXPECT_EQ(app.GetModelName(), "Lumbra");
    EXPECT_EQ(app.GetModelFolder(), "Lumbra");
    EXPECT_EQ(SavedModelName(), "Lumbra");
    EXPECT_EQ(app.GetAppParams().m_SaveParams.m_nMajor, 3) << "mode 0 leaves the saved version";
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ModelChoice, BothPluginFilesMissingEndsWith62)
{
    WriteList(kThreeModels);
    // A folder with the plug-in's name, holding a file, does not count as the plug-in file.
    Write("Lumbra/libLUMBRA.so/inside", "a folder is not the file");
    SaveState("Orvik", 3, 10);
    EXPECT_FALSE(app.ChooseModelAtStartUp());
    EXPECT_EQ(MessageCodes(), std::vector<int>{62});
}

TEST_F(ModelChoice, UnusableListEndsWith20AndWritesNothing)
{
    struct Case {
        const char* what;
        const char* list; // null: no file
        const char* savedModel;
    };
    // Every case must fail before anything is written. A broken later section, an absolute Path
    // and a Path climbing out with slashes or backslashes each reject the whole list.
    const Case cases[] = {
        {"no file, first run", nullptr, "Tavrin for Lumbra"},
        {"no file, saved model", nullptr, "Lumbra"},
        {"no sections", "; nothing here\nPath=Lumbra\n", "Tavrin for Lumbra"},
        {"no sections, saved model", "", "Lumbra"},
        {"no Path", "[Lumbra]\nDllName=libLUMBRA.so\n", "Lumbra"},
        {"empty DllName", "[Lumbra]\nPath=Lumbra\nDllName=\n", "Tavrin for Lumbra"},
        {"second section broken", "[Lumbra]\nPath=Lumbra\nDllName=a.so\n[X]\nPath=X\n", "Lumbra"},
        {"absolute Path", "[Lumbra]\nPath=/usr/lib\nDllName=libc.so.6\n", "Lumbra"},
        {"climbing Path", "[Lumbra]\nPath=../../usr/lib\nDllName=libc.so.6\n", "Lumbra"},
        {"climbing Path with backslashes", "[Lumbra]\nPath=Lumbra\\..\\..\\x\nDllName=a.so\n", "Lumbra"},
        {"damaged bytes", "\xFF\xFE[\0\x01\x02\n=\n[", "Tavrin for Lumbra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the previous case's list, and a null list leaves no file at
        // all.
        QFile::remove(settings.ProgramFolderPath() + "ModelData.ini");
        if (c.list)
            WriteList(QByteArray(c.list));
        Write("Lumbra/libLUMBRA.so");
        SaveState(c.savedModel, 3, 10);
        // Read before the call, so any write during it shows up as a difference.
        const QByteArray profileBefore = settings.ReadProfile(settings.ProgramFolderName());
        // Only this case's message boxes are counted.
        boxes.Clear();
        EXPECT_FALSE(app.ChooseModelAtStartUp());
        EXPECT_EQ(MessageCodes(), std::vector<int>{20});
        EXPECT_EQ(settings.ReadProfile(settings.ProgramFolderName()), profileBefore);
        EXPECT_EQ(dialogRuns, 0);
    }
}

TEST_F(ModelChoice, ModeComparesVersionsUnsigned)
{
    struct Case {
        const char* savedModel;
        int installedMajor, installedMinor, savedMajor, savedMinor;
        int mode;
    };
    // Versions compare as unsigned numbers, so -1 is the largest: an installed -1.0 outranks a
    // saved 3.10 (mode 2), a saved -1.0 outranks an installed 3.10 (mode 0), and an installed
    // minor of -1 beats 10. A saved version equal to or newer than the installed one gives mode 0,
    // and the title as the saved name gives mode 1 whatever the versions.
    const Case cases[] = {
        {"Tavrin for Lumbra", 3, 10, 3, 10, 1},
        {"Lumbra", 3, 10, 3, 10, 0},
        {"Lumbra", 3, 10, 3, 9, 2},
        {"Lumbra", 4, 0, 3, 99, 2},
        {"Lumbra", 3, 0, 4, 0, 0},
        {"Lumbra", -1, 0, 3, 10, 2}, // an unset installed version counts as the highest
        {"Lumbra", 3, 10, -1, 0, 0},
        {"Lumbra", 3, -1, 3, 10, 2},
    };
    for (const Case& c : cases) {
        app.GetAppParams().m_ConstParams.m_nMajor = c.installedMajor;
        app.GetAppParams().m_ConstParams.m_nMinor = c.installedMinor;
        SaveState(c.savedModel, c.savedMajor, c.savedMinor);
        QString current = QStringLiteral("stale");
        EXPECT_EQ(app.CheckModelChoiceMode(current), c.mode)
            << c.installedMajor << "." << c.installedMinor << " vs " << c.savedMajor << "." << c.savedMinor;
        // Mode 1 empties the current name, and the other modes hand back the saved name; either
        // way the stale value is overwritten.
        EXPECT_EQ(current, c.mode == 1 ? QString() : QString::fromLatin1(c.savedModel));
    }
}
