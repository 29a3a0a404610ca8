/*
 * Checks a result file's lines against the shape in the header and returns its check lines.
 * CheckResultShape first strips the expected trailing lines, which LinesAfterResults builds from
 * the batch guard's clashes, then checks the path, start and end lines. Problems go into the
 * caller's list and never stop the check.
 */
#include "ResultFileShape.h"

#include <QRegularExpression>

namespace harness {

namespace {

// Anchored at both ends, so the whole line must be the title, a slash-separated date, three spaces
// and a time.
const QRegularExpression
    kStartLine(QStringLiteral("^再生開始日時：\\d{4}/\\d{2}/\\d{2}   \\d{2}:\\d{2}:\\d{2}$"));
const QRegularExpression
    kEndLine(QStringLiteral("^再生終了日時：\\d{4}/\\d{2}/\\d{2}   \\d{2}:\\d{2}:\\d{2}$"));

} // namespace

bool IsStartLine(const QByteArray& line)
{
    return kStartLine.match(QString::fromUtf8(line)).hasMatch();
}

bool IsEndLine(const QByteArray& line)
{
    return kEndLine.match(QString::fromUtf8(line)).hasMatch();
}

QList<QByteArray> CheckResultShape(const QList<QByteArray>& allLines, const QString& logPath,
                                   QStringList& problems, const QList<QByteArray>& after)
{
    QList<QByteArray> checks;
    QList<QByteArray> lines = allLines;
    if (!after.isEmpty()) {
        // The expected lines must be the exact tail. If they are not, nothing is cut, and the
        // left-over tail usually also fails the end line check.
        if (lines.size() >= after.size() && lines.sliced(lines.size() - after.size()) == after)
            lines.resize(lines.size() - after.size());
        else
            problems.append(
                QStringLiteral("the lines of the later logs passed over do not follow the results"));
    }
    if (lines.isEmpty()) {
        problems.append(QStringLiteral("no result file"));
        return checks;
    }
    if (QString::fromUtf8(lines[0]) != logPath)
        problems.append(QStringLiteral("first result line is not the log's path"));
    const bool started = lines.size() > 1 && IsStartLine(lines[1]);
    if (!started)
        problems.append(QStringLiteral("second result line is not the start line"));
    // More than two lines are needed so that a start line at index 1 is never also taken as the
    // end line.
    const bool ended = lines.size() > 2 && IsEndLine(lines.back());
    if (!ended)
        problems.append(QStringLiteral("last result line is not the end line"));
    const qsizetype end = ended ? lines.size() - 1 : lines.size();
    // Without a start line, index 1 is scanned as a check line; reported line numbers count from
    // one.
    for (qsizetype i = started ? 2 : 1; i < end; ++i) {
        if (IsStartLine(lines[i]) || IsEndLine(lines[i]))
            problems.append(QStringLiteral("result line %1 out of order: %2")
                                .arg(i + 1)
                                .arg(QString::fromUtf8(lines[i])));
        else if (!lines[i].isEmpty())
            checks.append(lines[i]);
    }
    return checks;
}

std::vector<QList<QByteArray>> LinesAfterResults(const QStringList& batch,
                                                 const TestHarness::BatchGuard& guard)
{
    using TestHarness::BatchClash;
    std::vector<QList<QByteArray>> after(size_t(batch.size()));
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const BatchClash clash = guard.Clash(i);
        // A clash adds a line only to the earlier log's list; scanning in batch order keeps each
        // list in order.
        if (clash.kind != BatchClash::Kind::None && clash.resultFile == BatchClash::ResultFile::Earlier)
            after[size_t(clash.earlier)].append(TestHarness::RefusalLine(clash));
    }
    return after;
}

} // namespace harness
