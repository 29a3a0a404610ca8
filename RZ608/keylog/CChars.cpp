/*
 * Keeps a zero-terminated text in one realloc'd block. Reserve is its only allocation and sizes
 * the block in whole m_nGrowBy steps. The append methods reserve room before they write. Any
 * failed size check or allocation goes through Fail.
 */
#include "CChars.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Shared by every CChars; 0 means no cap.
std::atomic<size_t> g_capacityLimit{0};

} // namespace

void CChars::SetCapacityLimitForTesting(size_t limit)
{
    g_capacityLimit = limit;
}

CChars::CChars(const char* text)
{
    if (text)
        AppendBytes(text, std::strlen(text));
}

CChars::~CChars()
{
    std::free(m_hMem);
}

void CChars::Fail()
{
    std::free(m_hMem);
    m_hMem = nullptr;
    m_pData = nullptr;
    m_nCapacity = 0;
    m_nLength = 0;
    // The buffer is emptied before the throw, so GetData returns "" afterwards.
    throw std::bad_alloc();
}

void CChars::Grow()
{
    // Guards m_nCapacity + m_nGrowBy against wrapping.
    if (m_nCapacity > std::numeric_limits<size_t>::max() - m_nGrowBy)
        Fail();
    Reserve(m_nCapacity + m_nGrowBy);
}

void CChars::Reserve(size_t needed)
{
    // A null block is still allocated: CChars("") reserves 1 byte and gets one 4096-byte step.
    if (needed <= m_nCapacity && m_hMem)
        return;
    // Whole steps: the capacity stays a multiple of the step.
    const size_t steps = needed / m_nGrowBy + (needed % m_nGrowBy != 0 ? 1 : 0);
    if (steps > std::numeric_limits<size_t>::max() / m_nGrowBy)
        Fail();
    const size_t capacity = steps * m_nGrowBy;
    const size_t limit = g_capacityLimit.load();
    if (limit != 0 && capacity > limit)
        Fail();
    void* block = std::realloc(m_hMem, capacity);
    if (!block)
        Fail();
    // realloc keeps the old bytes, and only the new part is zeroed.
    std::memset(static_cast<char*>(block) + m_nCapacity, 0, capacity - m_nCapacity);
    m_hMem = block;
    m_pData = static_cast<char*>(block);
    m_nCapacity = capacity;
}

void CChars::Append(const char* text)
{
    if (text)
        AppendBytes(text, std::strlen(text));
}

void CChars::AppendBytes(const char* bytes, size_t count)
{
    // The text, the new bytes and the zero: a sum that wraps is a memory failure too.
    if (count > std::numeric_limits<size_t>::max() - m_nLength - 1)
        Fail();
    const size_t needed = m_nLength + count + 1;
    if (needed > m_nCapacity || !m_hMem)
        Reserve(needed);
    if (count != 0)
        std::memcpy(m_pData + m_nLength, bytes, count);
    m_nLength += count;
    m_pData[m_nLength] = '\0';
}

void CChars::AppendChar(char c)
{
    // The character and the zero both need room: at length 4095 with capacity 4096, the buffer
    // grows to 8192.
    if (m_nLength + 1 >= m_nCapacity)
        Grow();
    m_pData[m_nLength++] = c;
    m_pData[m_nLength] = '\0';
}
