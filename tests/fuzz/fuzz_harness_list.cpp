// Any bytes as a list file: every entry it gives is a path that is neither empty nor
// blank, and relative entries are taken from the list's folder; an entry listed again
// is never played again.
#include "HarnessFuzz.h"
#include "LocalPath.h"
#include "mainframe/TestHarnessFiles.h"

#include <QFile>
#include <cstdint>

using HarnessFuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QTemporaryDir& folder = HarnessFuzz::Folder();
    const QString path = folder.filePath(QStringLiteral("fuzz.lst"));
    {
        QFile list(path);
        Require(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    bool readable = false;
    const QStringList logs = TestHarness::ReadListFile(path, &readable);
    Require(readable);
    Require(logs.size() <= qsizetype(size));
    for (const QString& log : logs) {
        Require(!log.trimmed().isEmpty());
        Require(LocalPath::IsAbsolute(log));
    }
    const TestHarness::BatchGuard guard(logs, path);
    for (qsizetype i = 0; i < logs.size(); ++i) {
        const TestHarness::BatchClash clash = guard.Clash(i);
        Require(clash.kind == TestHarness::BatchClash::Kind::None || !clash.file.isEmpty());
        if (logs.indexOf(logs[i]) < i)
            Require(clash.kind != TestHarness::BatchClash::Kind::None);
    }
    return 0;
}
