/*
 * Maps errno values to file-exception causes and gives DataFile its exact read.
 */
#include "DataFile.h"

#include "FileException.h"

#include <cerrno>

FileException::Cause FileException::CauseOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    default:
        // Any other value, zero included, is generic.
        return generic;
    }
}

void DataFile::ReadExact(void* buffer, uint32_t count)
{
    // A short count is reported as end of file, whatever stopped it.
    if (Read(buffer, count) != count)
        throw FileException(FileException::endOfFile, m_strFileName);
}
