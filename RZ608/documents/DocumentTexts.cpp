/*
 * Builds texts from string resources: the record-name format and the report of a failed save.
 * SaveFailureText puts the heading, the path with native separators and the reason on three lines.
 * SaveFailureReason maps a FileException's cause to a reason, and otherwise uses the system's
 * message for its error number.
 */
#include "DocumentTexts.h"

#include "FileException.h"

#include <QDir>
#include <cerrno>
#include <cstring>

QString SaveFailureReason(const std::exception* error)
{
    using namespace DocStringId;
    // A null error, or any error that is not a FileException, gives the unknown reason.
    const auto* file = dynamic_cast<const FileException*>(error);
    if (!file)
        return ResourceModule::LoadString(ReasonUnknown);
    switch (file->m_cause) {
    case FileException::accessDenied:
        // EISDIR with access denied means a folder holds the file's name.
        return ResourceModule::LoadString(file->m_lOsError == EISDIR ? ReasonFolderInTheWay
                                                                     : ReasonNotWritable);
    case FileException::fileNotFound:
        return ResourceModule::LoadString(ReasonNoFolder);
    case FileException::diskFull:
        return ResourceModule::LoadString(ReasonDiskFull);
    default:
        break;
    }
    // Any other cause uses the system's message for the error number, or the unknown reason when
    // the number is zero.
    if (file->m_lOsError == 0)
        return ResourceModule::LoadString(ReasonUnknown);
    return ResourceModule::LoadString(ReasonSystem)
        .arg(QString::fromLocal8Bit(std::strerror(file->m_lOsError)));
}

QString FormatNumber(const QString& format, int number)
{
    QString text = format;
    // Every "%d" is replaced; for example, "Record %d" with 7 gives "Record 7".
    return text.replace(QStringLiteral("%d"), QString::number(number));
}

QString SaveFailureText(const QString& path, const std::exception* error, uint32_t headingId)
{
    return ResourceModule::LoadString(headingId) + QLatin1Char('\n') + QDir::toNativeSeparators(path) +
           QLatin1Char('\n') + SaveFailureReason(error);
}
