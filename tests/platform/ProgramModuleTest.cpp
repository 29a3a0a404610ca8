// The rule the program opens its modules by: the full path in the program folder, the
// exports and the interface version checked before anything of a module is used.
#include "ProgramModule.h"
#include "PrintModule.h"
#include "ProgramFolder.h"
#include "TempSettings.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

void* OpenPrintModule(QString* why)
{
    return OpenProgramModule(kPrintModuleFile, kPrintModuleVersionExport, kPrintModuleInterfaceVersion, why,
                             {kGetPrintModuleExport});
}

TEST(ProgramModule, OnlyAModuleOfTheInterfaceVersionIsTaken)
{
    struct Case {
        const char* what;
        const char* module; // copied into the program folder under the print module's name
        const char* reason; // part of the refusal
    };
    const Case cases[] = {
        {"a newer module", NEWER_MODULE_PATH, "is of interface version 2, not 1"},
        {"an older module", OLDER_MODULE_PATH, "is of interface version 0, not 1"},
        {"no module", nullptr, kPrintModuleFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of each case's own: the loader knows a path it has opened once.
        TempSettings settings;
        ASSERT_TRUE(settings.IsValid());
        const QString mark = settings.Root() + QStringLiteral("/mark");
        qputenv("TAVRIN_FOREIGN_MODULE_MARK", QFile::encodeName(mark));
        if (c.module)
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(c.module),
                                    settings.ProgramFolderPath() + QLatin1String(kPrintModuleFile)));
        QString why;
        EXPECT_EQ(OpenPrintModule(&why), nullptr);
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        qunsetenv("TAVRIN_FOREIGN_MODULE_MARK");
        QFile marks(mark);
        EXPECT_FALSE(marks.open(QIODevice::ReadOnly) && marks.readAll().contains("used"));
    }

    // The build's own module, of this version.
    TempSettings settings;
    settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR));
    QString why;
    EXPECT_NE(OpenPrintModule(&why), nullptr) << why.toStdString();
}

TEST(ProgramModule, NamesThatLeaveTheProgramFolderAreRefused)
{
    TempSettings settings;
    settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR));
    const QByteArray absolute = QByteArray(RZ_PROGRAM_DIR "/") + kPrintModuleFile;
    const QByteArray climbing = QByteArray("../Tavrin/") + kPrintModuleFile;
    for (const char* name :
         {absolute.constData(), climbing.constData(), "", static_cast<const char*>(nullptr)}) {
        QString why;
        EXPECT_EQ(OpenProgramModule(name, kPrintModuleVersionExport, kPrintModuleInterfaceVersion, &why),
                  nullptr)
            << (name ? name : "null");
        EXPECT_TRUE(why.contains(QLatin1String("program folder"))) << why.toStdString();
    }
    // A name Qt would call absolute for its resources is still bare to the loader.
    for (const QString& bare :
         {QString::fromUtf8(kPrintModuleFile), QLatin1Char(':') + QString::fromUtf8(kPrintModuleFile)}) {
        QString why;
        EXPECT_EQ(OpenModuleFile(bare, kPrintModuleVersionExport, kPrintModuleInterfaceVersion, &why),
                  nullptr)
            << "never by a bare name";
        EXPECT_TRUE(why.contains(QLatin1String("not a full path"))) << why.toStdString();
    }
}

} // namespace
