// Any bytes as an expected screen picture, compared with a received one: the answer
// tells equal, differing (then a 4214-byte difference picture is written, and only
// then) or of another length, exactly as the bytes are; nothing reads past either file.
#include "HarnessFuzz.h"
#include "mainframe/TestHarnessFiles.h"

#include <QFile>
#include <algorithm>
#include <cstdint>

using HarnessFuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QTemporaryDir& folder = HarnessFuzz::Folder();
    // The received picture: a raw screen made of the input's first bytes.
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 32)));
    const QByteArray received = TestHarness::LcdImageToBmp(raw);
    const QByteArray expected(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString expectedPath = folder.filePath(QStringLiteral("expected.bmp"));
    const QString receivedPath = folder.filePath(QStringLiteral("received.bmp"));
    const QString diffPath = folder.filePath(QStringLiteral("diff.bmp"));
    for (const auto& [path, bytes] : {std::pair{expectedPath, expected}, std::pair{receivedPath, received}}) {
        QFile out(path);
        Require(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Require(out.write(bytes) == bytes.size());
    }
    QFile::remove(diffPath);
    const TestHarness::CompareResult result =
        TestHarness::CompareScreenFiles(expectedPath, receivedPath, diffPath);
    const qsizetype common = std::min(expected.size(), received.size());
    const bool sameStart = expected.first(common) == received.first(common);
    if (!sameStart)
        Require(result == TestHarness::CompareDiffer);
    else if (expected.size() != received.size())
        Require(result == TestHarness::CompareLength);
    else
        Require(result == TestHarness::CompareEqual);
    QFile diff(diffPath);
    Require(diff.exists() == (result == TestHarness::CompareDiffer));
    if (diff.exists())
        Require(diff.size() == TestHarness::kDiffBmpSize);
    return 0;
}
