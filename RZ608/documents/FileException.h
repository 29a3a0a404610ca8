#pragma once

// The errors that end a document's load or save. A FileException names what went wrong
// with which file; UserAbort ends an operation that has already told the user why (a
// failed load check, a cancelled prompt) and is never reported again.
#include <QString>
#include <exception>

class FileException : public std::exception {
public:
    enum Cause {
        generic,
        fileNotFound,
        accessDenied,
        diskFull,
        endOfFile,
    };

    FileException(Cause cause, const QString& fileName = {}, int osError = 0)
        : m_cause(cause), m_strFileName(fileName), m_lOsError(osError)
    {
    }

    const char* what() const noexcept override { return "file error"; }

    // The cause of an errno value from a failed open, read or write.
    static Cause CauseOfErrno(int error);

    Cause m_cause;
    QString m_strFileName;
    int m_lOsError;
};

class UserAbort : public std::exception {
public:
    const char* what() const noexcept override { return "user abort"; }
};
