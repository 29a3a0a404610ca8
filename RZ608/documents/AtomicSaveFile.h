#pragma once

// The file a save writes. The bytes go to a temporary file beside the target, which
// replaces the target only on Commit; until then, and after any failure, the target is
// untouched and Abort (or destruction) removes the temporary file. A symbolic link stays
// a link and its target is replaced; the target's permissions carry over.
#include "DataFile.h"
#include "FileException.h"

#include <memory>
#include <optional>

class QSaveFile;

class AtomicSaveFile final : public DataFile {
public:
    AtomicSaveFile();
    ~AtomicSaveFile() override;

    // Throws FileException when the temporary file cannot be made.
    void Open(const QString& path);
    // Writes are unbuffered, so a full disk is reported by the write that meets it.
    void Write(const void* buffer, uint32_t count) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    // Replaces the target; throws FileException when that fails.
    void Commit();
    void Abort();
    void Close() override { Abort(); }
    uint64_t GetLength() const override;

    // Why a save of the file would fail before its bytes are in: a temporary file made
    // beside it and a byte written, then dropped; the file itself stays as it is. None
    // when both went through (a save may still meet a full disk later).
    static std::optional<FileException> WriteProbe(const QString& path);

    // Faults for tests: the nth write of every save fails with a cause, or the commit.
    struct Faults {
        int failWrite = 0; // 1-based; 0 never
        FileException::Cause writeCause = FileException::generic;
        bool failCommit = false;
    };
    // Not owned; nullptr removes the faults.
    static void SetFaults(const Faults* faults);

private:
    std::unique_ptr<QSaveFile> m_file;
    int m_writes = 0;
    uint64_t m_length = 0;
};
