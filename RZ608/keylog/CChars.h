#pragma once

// A growable text buffer for the clipboard texts of a copy: always zero-terminated, grown
// in zero-filled steps of 4096 bytes. A growth that fails (no memory, or a length that
// would not fit in a size) frees the block and throws std::bad_alloc; the buffer is then
// empty and only fit to be destroyed.
#include <cstddef>

class CChars {
public:
    // Null: nothing allocated, length 0. A text, also an empty one: grown until the text
    // and its zero fit, the text copied.
    explicit CChars(const char* text = nullptr);
    virtual ~CChars();
    CChars(const CChars&) = delete;
    CChars& operator=(const CChars&) = delete;

    // A zero-terminated text; null adds nothing.
    void Append(const char* text);
    void AppendBytes(const char* bytes, size_t count);
    void AppendChar(char c);
    // The text; an empty text while nothing is allocated.
    const char* GetData() const { return m_pData ? m_pData : ""; }
    size_t GetLength() const { return m_nLength; }
    // One step of growth.
    void Grow();

    // Tests make growth fail above this many bytes; 0 lifts the cap.
    static void SetCapacityLimitForTesting(size_t limit);

    void* m_hMem = nullptr; // the block, null until the first growth
    char* m_pData = nullptr;
    size_t m_nGrowBy = 4096;
    size_t m_nCapacity = 0;
    size_t m_nLength = 0;

private:
    // Grows in whole steps until the capacity is at least `needed`.
    void Reserve(size_t needed);
    [[noreturn]] void Fail();
};
