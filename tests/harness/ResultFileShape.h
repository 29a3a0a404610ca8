#pragma once

// The shape of a test's result file as the self-check demands it: the log's path, the
// start line, one line per check (blank lines passed over), the end line, in this order
// and each once.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace harness {

// The start line and the end line: their title, then the date and time.
bool IsStartLine(const QByteArray& line);
bool IsEndLine(const QByteArray& line);

// The check lines of a result file's lines; what is out of shape goes into problems.
QList<QByteArray> CheckResultShape(const QList<QByteArray>& lines, const QString& logPath,
                                   QStringList& problems);

} // namespace harness
