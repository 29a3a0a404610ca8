#pragma once

// A record's rich text in memory: a growable file that reads from a position and always
// appends at the end. Only its length and content are observable; the buffer may grow
// ahead of the length.
#include "documents/DataFile.h"

#include <QByteArray>

class CSubFile final : public DataFile {
public:
    CSubFile() = default;

    // Copies up to count bytes from the read position and advances it.
    uint32_t Read(void* buffer, uint32_t count) override;
    // Appends count bytes whatever the read position. A length past 32 bits (or past the
    // limit set for tests) is a memory error (std::bad_alloc) and adds nothing.
    void Write(const void* buffer, uint32_t count) override;
    // Empties the file; it stays usable.
    void Close() override;
    uint64_t GetLength() const override { return uint64_t(m_data.size()); }

    void SeekToBegin() { m_position = 0; }
    const QByteArray& Data() const { return m_data; }
    void Swap(CSubFile& other) noexcept;

    // Tests lower the largest length a memory file may reach to make appends fail;
    // 0 restores the real bound.
    static void SetLengthLimitForTesting(uint32_t limit);

private:
    QByteArray m_data;
    uint32_t m_position = 0;
};
