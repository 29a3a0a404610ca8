#pragma once

// A file opened for reading a document. Only regular files open: a FIFO or a device
// would block the interface or never end, so they fail at once, and opening never
// waits (the descriptor is opened non-blocking and checked before anything is read).
#include "DataFile.h"

class DiskFile final : public DataFile {
public:
    DiskFile() = default;
    ~DiskFile() override;

    // Throws FileException on failure.
    void Open(const QString& path);
    bool IsOpen() const { return m_fd >= 0; }

    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    void Close() override;
    uint64_t GetLength() const override;

private:
    int m_fd = -1;
};
