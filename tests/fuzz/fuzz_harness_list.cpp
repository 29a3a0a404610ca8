// Any bytes as a list file: every entry it gives is a path that is neither empty nor
// blank, and relative entries are taken from the list's folder.
#include "mainframe/TestHarnessFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    Require(folder.isValid());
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
        Require(QDir::isAbsolutePath(log));
    }
    return 0;
}
