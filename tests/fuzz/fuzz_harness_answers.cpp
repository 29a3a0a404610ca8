// Any bytes as an expected answer file and a received answer line (split at the first
// NUL): the match gives one of its three results, keeps every expected line, and says OK
// only for an expected line of the id that equals the received line or goes on after it
// with a TAB or a blank (a comment).
#include "HarnessFuzz.h"
#include "mainframe/TestHarnessFiles.h"

#include <QFile>
#include <algorithm>
#include <cstdint>

using HarnessFuzz::Require;

namespace {

bool Answers(QByteArray expected, const QByteArray& received)
{
    if (expected.endsWith('\r'))
        expected.chop(1);
    if (expected == received)
        return true;
    return expected.startsWith(received) && expected.size() > received.size() &&
           (expected[received.size()] == '\t' || expected[received.size()] == ' ');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QTemporaryDir& folder = HarnessFuzz::Folder();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray file = split < 0 ? input : input.first(split);
    // A received line has no line end of its own.
    QByteArray received = split < 0 ? QByteArray() : input.sliced(split + 1);
    received.replace('\r', "").replace('\n', "");
    const QString path = folder.filePath(QStringLiteral("fuzz.ans"));
    {
        QFile out(path);
        Require(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
    }
    QList<QByteArray> expected = TestHarness::ReadAnswerLines(path);
    for (const QByteArray& line : expected)
        Require(line.startsWith("Ans") && !line.contains('\n'));
    // The id as the received line names it: after "Ans", up to its first TAB.
    const qsizetype tab = received.indexOf('\t');
    const QString id = QString::fromUtf8(received.mid(3, tab < 0 ? -1 : tab - 3)).left(4);
    const QList<QByteArray> before = expected;
    const TestHarness::AnswerMatch match = TestHarness::MatchAnswer(expected, received, id);
    Require(expected.size() == before.size());
    QList<QByteArray> sortedBefore = before;
    QList<QByteArray> sortedAfter = expected;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    Require(sortedBefore == sortedAfter);
    const QByteArray key = "Ans" + id.toUtf8() + '\t';
    switch (match) {
    case TestHarness::AnswerMatch::NotFound:
        Require(expected == before);
        for (const QByteArray& line : before)
            Require(!line.startsWith(key));
        break;
    case TestHarness::AnswerMatch::Ok:
        Require(expected.back().startsWith(key) && Answers(expected.back(), received));
        break;
    case TestHarness::AnswerMatch::Mismatch:
        Require(expected.back().startsWith(key) && !Answers(expected.back(), received));
        break;
    }
    return 0;
}
