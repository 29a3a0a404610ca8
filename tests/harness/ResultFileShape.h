#pragma once

// The shape of a test's result file as the self-check demands it: the log's path, the
// start line, one line per check (blank lines passed over), the end line, in this order
// and each once; then the lines of later logs of the batch that were passed over because
// they would write over this log's files, each naming what it would have overwritten.
#include "mainframe/TestHarnessFiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace harness {

// The start line and the end line: their title, then the date and time.
bool IsStartLine(const QByteArray& line);
bool IsEndLine(const QByteArray& line);

// The check lines of a result file's lines; what is out of shape goes into problems.
// After the end line come exactly the lines `after` (see LinesAfterResults).
QList<QByteArray> CheckResultShape(const QList<QByteArray>& lines, const QString& logPath,
                                   QStringList& problems, const QList<QByteArray>& after = {});

// For each log of a batch, the lines the harness appends to its result file after its
// results: the refusal line of every later log whose result file it is, in list order.
std::vector<QList<QByteArray>> LinesAfterResults(const QStringList& batch,
                                                 const TestHarness::BatchGuard& guard);

} // namespace harness
