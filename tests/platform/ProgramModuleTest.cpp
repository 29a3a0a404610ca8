// The rule the program opens its modules by: the full path in the program folder, the
// exports and the interface version checked before anything of a module is used.
#include "ProgramModule.h"
#include "PrintModule.h"
#include "ProgramFolder.h"
#include "TempSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

void* OpenPrintModule(QString* why, const QByteArray& name = kPrintModuleFile)
{
    return OpenProgramModule(name.constData(), kPrintModuleVersionExport, kPrintModuleInterfaceVersion, why,
                             {kGetPrintModuleExport});
}

TEST(ProgramModule, OnlyAModuleOfTheInterfaceVersionIsTaken)
{
    struct Case {
        const char* what;
        const char* module; // copied into the program folder under the name
        const char* name;   // null: the print module's
        const char* reason; // part of the refusal
    };
    const Case cases[] = {
        {"a newer module", NEWER_MODULE_PATH, nullptr, "is of interface version 2, not 1"},
        {"an older module", OLDER_MODULE_PATH, nullptr, "is of interface version 0, not 1"},
        {"no module", nullptr, nullptr, kPrintModuleFile},
        // Opened and asked, as any name in the folder: not one of Qt's resources.
        {"a name starting with a colon", NEWER_MODULE_PATH, ":x/libTavrinPrint.so",
         "is of interface version 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of each case's own: the loader knows a path it has opened once.
        TempSettings settings;
        ASSERT_TRUE(settings.IsValid());
        const QString mark = settings.Root() + QStringLiteral("/mark");
        qputenv("TAVRIN_FOREIGN_MODULE_MARK", QFile::encodeName(mark));
        const QByteArray name = c.name ? c.name : kPrintModuleFile;
        if (c.module) {
            const QString copy = settings.ProgramFolderPath() + QString::fromUtf8(name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(c.module), copy));
        }
        QString why;
        EXPECT_EQ(OpenPrintModule(&why, name), nullptr);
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
