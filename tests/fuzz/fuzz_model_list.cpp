// Any bytes as the model list of a program folder: reading it either fails or gives
// entries that name a plug-in inside the program folder, and the three readers agree.
#include "LocalPath.h"
#include "ProgramFolder.h"
#include "app/RZ608App.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborting makes libFuzzer keep the input as a crash.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once per process with its override; every input rewrites the same ModelData.ini inside
    // it.
    static QTemporaryDir folder;
    static const bool ready = [] {
        SetProgramFolderOverride(folder.path());
        return folder.isValid();
    }();
    Check(ready);
    {
        // The inner scope closes the file so the bytes are on disk before the readers open it.
        QFile list(folder.filePath(QStringLiteral("ModelData.ini")));
        Check(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    const CRZ608App app;
    std::vector<CalcModelEntry> list;
    QString path;
    const bool read = app.ReadModelList(list, path);
    // The sentinel shows whether GetFirstModelSection wrote its argument, which must happen even
    // when reading fails.
    QString first = QStringLiteral("unset");
    const bool several = app.GetFirstModelSection(first);
    QString baseName, basePath;
    const bool base = app.FindBaseModel(baseName, basePath);
    Check(first != QLatin1String("unset") && first.size() <= 255);
    if (!read) {
        Check(list.empty() && !base);
        return 0;
    }
    // GetFirstModelSection must report true exactly when two or more entries were read.
    Check(!list.empty() && several == (list.size() >= 2) && first == list.front().strName);
    bool hasBase = false;
    for (const CalcModelEntry& entry : list) {
        Check(!entry.strPath.isEmpty() && !entry.strDllName.isEmpty());
        Check(entry.strName.size() <= 255 && entry.strPath.size() <= 255 && entry.strDllName.size() <= 255);
        Check(LocalPath::StaysInside(entry.strPath));
        // Only the first entry marked as base is compared with FindBaseModel's answer.
        if (entry.nBaseMODEL == 1 && !hasBase) {
            hasBase = true;
            Check(base && baseName == entry.strName && basePath == entry.strPath);
        }
    }
    // FindBaseModel must also fail when no entry is marked as base.
    Check(hasBase == base);
    return 0;
}
