/*
 * Keeps a file's bytes in one QByteArray with a separate read position. Reads copy from that
 * position; writes always append after checking the new length against one bound that every memory
 * file shares.
 */
#include "CSubFile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The record length is a signed 32-bit field in the file.
constexpr uint32_t kMaxLength = 0x7FFFFFFF;
// Atomic, so tests may change the bound while other code reads it in Write.
std::atomic<uint32_t> g_limit{kMaxLength};

} // namespace

void CSubFile::SetLengthLimitForTesting(uint32_t limit)
{
    // A limit above the field maximum is clamped to it; for example, 0xFFFFFFFF becomes
    // 0x7FFFFFFF.
    g_limit = limit == 0 ? kMaxLength : std::min(limit, kMaxLength);
}

uint32_t CSubFile::Read(void* buffer, uint32_t count)
{
    const uint32_t length = uint32_t(m_data.size());
    if (m_position >= length)
        return 0;
    const uint32_t n = std::min(count, length - m_position);
    std::memcpy(buffer, m_data.constData() + m_position, n);
    m_position += n;
    return n;
}

void CSubFile::Write(const void* buffer, uint32_t count)
{
    if (count == 0)
        return;
    // Summed in 64 bits, so a count near 4 GiB cannot wrap below the limit before the comparison.
    const uint64_t length = uint64_t(m_data.size()) + count;
    if (length > g_limit.load())
        throw std::bad_alloc();
    m_data.append(static_cast<const char*>(buffer), qsizetype(count));
}

void CSubFile::Close()
{
    m_data = QByteArray();
    m_position = 0;
}

void CSubFile::Swap(CSubFile& other) noexcept
{
    m_data.swap(other.m_data);
    std::swap(m_position, other.m_position);
}
