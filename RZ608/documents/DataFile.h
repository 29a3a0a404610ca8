#pragma once

// A file a document is read from or written to: the disk file of an open, the atomic
// file of a save, or a record's memory file. Read delivers up to the count asked for (a
// caller that needs them all checks); Write writes all or throws a FileException (or
// std::bad_alloc for a memory file).
#include <QString>
#include <cstdint>

class DataFile {
public:
    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    virtual ~DataFile() = default;

    virtual void SetFilePath(const QString& path) { m_strFileName = path; }
    const QString& GetFilePath() const { return m_strFileName; }

    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual void Write(const void* buffer, uint32_t count) = 0;
    virtual void Close() = 0;
    virtual uint64_t GetLength() const = 0;

    // Reads exactly count bytes; fewer is a FileException (end of file).
    void ReadExact(void* buffer, uint32_t count);

protected:
    QString m_strFileName;
};
