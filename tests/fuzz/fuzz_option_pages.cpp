// Arbitrary bytes split into a user profile (read by the settings' load), a language
// file with any font code, and a script of page actions (pages opened, entries picked,
// boxes clicked, minutes chosen), then OK: nothing crashes and every setting the sheet
// writes obeys its rule; the language is one the files offer or stays as it was.
#include "messages/EnglishTexts.h"
#include "dataexchange/LangManager.h"
#include "../support/AnsweringBoxes.h"
#include "ProgramFolder.h"
#include "settings/RZ608_Params.h"
#include "SettingsStores.h"
#include "WinTypes.h"
#include "options/Option.h"
#include "options/OptionPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

struct Environment {
    Environment()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
        QDir().mkpath(dir.filePath("user/QELVO"));
        QDir().mkpath(dir.filePath("Tavrin/FuncTbl"));
        SetCurrentProfileName("Lumbra");
        SetProgramFolderOverride(dir.filePath("Tavrin") + "/");
        boxes.AnswerAlways(IDOK);
        InstallEnglishTexts();
    }
    int argc = 1;
    char name[16] = "fuzz";
    char* argv[2] = {name, nullptr};
    QApplication* app; // kept to the end of the process
    QTemporaryDir dir;
    AnsweringBoxes boxes{AnsweringBoxes::Log::Count};
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The parts are separated by the byte 0xFF: profile, language file, script.
QList<QByteArray> Parts(const uint8_t* data, size_t size)
{
    QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\xFF');
    while (parts.size() < 3)
        parts.append(QByteArray());
    return parts;
}

void RunScript(COption& sheet, const QByteArray& script)
{
    for (qsizetype i = 0; i + 1 < script.size(); i += 2) {
        const uint8_t action = uint8_t(script[i]);
        const uint8_t value = uint8_t(script[i + 1]);
        COptionPage* page = sheet.Page(action % 3);
        switch ((action / 3) % 4) {
        case 0:
            sheet.SetActivePage(action % 3);
            break;
        case 1: { // pick an entry of a list, as the user does
            const QList<QComboBox*> lists = page->findChildren<QComboBox*>();
            if (lists.isEmpty() || !page->IsActivated())
                break;
            QComboBox* list = lists[value % lists.size()];
            if (list->count() == 0 || !list->isEnabled())
                break;
            const int index = (value / 8) % list->count();
            list->setCurrentIndex(index);
            emit list->activated(index);
            break;
        }
        case 2: { // click a box
            const QList<QCheckBox*> boxes = page->findChildren<QCheckBox*>();
            if (!boxes.isEmpty() && page->IsActivated())
                boxes[value % boxes.size()]->click();
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Environment& env = Env();
    const QList<QByteArray> parts = Parts(data, size);
    WriteFile(env.dir.filePath("user/QELVO/Lumbra.ini"), parts[0]);
    WriteFile(env.dir.filePath("Tavrin/FuncTbl/lang.ini"), parts[1]);
    LangManager::ResetForTest();

    CRZ608_Params params;
    params.m_SaveParams.Load();
    const int languageBefore = params.m_SaveParams.m_nExpressionConversionLanguage;
    std::map<int, int> languages;
    LangManager::GetInstance()->GetLanguageList(languages);
    LangManager::ResetForTest();
    {
        COption sheet(&params);
        RunScript(sheet, parts[2]);
        sheet.accept();
    }
    const CRZ608_SaveParams& saved = params.m_SaveParams;
    Check(InRange(saved.m_nPauseAutoReleaseTime, 20, 1200));
    Check(InRange(saved.m_nPlayingInterval, 0, 10));
    Check(InRange(saved.m_nCaptureLCDBitmapSize, 1, 10));
    Check(InRange(saved.m_nPasteSpecial, 0, 1));
    Check(saved.m_nExpressionConversionLanguage == languageBefore ||
          languages.count(saved.m_nExpressionConversionLanguage) == 1);
    return 0;
}
