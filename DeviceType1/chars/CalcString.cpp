/*
 * Works on calculator code strings byte by byte, and CodeSize decides at each step whether the
 * code at hand takes one byte or two. Most walks (Length, Count, the finds, ByteType) step code by
 * code from the string's start, so a zero that is a second byte never ends them. The copies go
 * through Length or CopyWholeCodes, so they never split a code and keep a final zero second byte
 * together with its lead byte.
 */
#include "CalcString.h"

#include <cstring>
#include <new>

namespace CalcStr {

namespace {

// Bytes of the code at p: 0 at the end, 2 for a lead byte (whatever its second byte),
// else 1.
size_t CodeSize(const uint8_t* p)
{
    if (*p == 0)
        return 0;
    return IsLeadByte(*p) ? 2 : 1;
}

// Copies the codes of src that fit whole into n bytes; returns the bytes written.
size_t CopyWholeCodes(uint8_t* dst, const uint8_t* src, size_t n)
{
    size_t i = 0;
    for (const uint8_t* p = src; p && *p; p += CodeSize(p)) {
        const size_t size = CodeSize(p);
        // With n = 2 and a source of "A", 0xF7, 0x01, the A is copied. The F7 code would then need
        // bytes 1 and 2, so the copy stops after 1 byte.
        if (i + size > n)
            break; // only the lead byte would fit
        for (size_t k = 0; k < size; ++k)
            dst[i++] = p[k];
    }
    return i;
}

} // namespace

size_t Length(const uint8_t* s)
{
    return LengthN(s, SIZE_MAX);
}

size_t LengthN(const uint8_t* s, size_t n)
{
    size_t length = 0;
    while (s && length < n && s[length] != 0)
        length += (IsLeadByte(s[length]) && length + 1 < n) ? 2 : 1;
    return length;
}

size_t Count(const uint8_t* s)
{
    size_t count = 0;
    for (const uint8_t* p = s; p && *p; p += CodeSize(p))
        ++count;
    return count;
}

uint32_t CodeAt(const uint8_t* p)
{
    if (!p || *p == 0)
        return 0;
    if (IsLeadByte(*p))
        return (uint32_t(p[0]) << 8) | p[1];
    return p[0];
}

const uint8_t* Next(const uint8_t* p)
{
    return p ? p + CodeSize(p) : p;
}

uint8_t* Next(uint8_t* p)
{
    return p ? p + CodeSize(p) : p;
}

const uint8_t* Prev(const uint8_t* start, const uint8_t* p)
{
    if (!start || !p || p <= start)
        return start;
    // With only one byte before p there is no byte two back, and p - 1 is the start itself.
    if (p - start >= 2 && IsLeadByte(p[-2]))
        return p - 2;
    return p - 1;
}

int ByteType(const uint8_t* s, size_t index)
{
    if (!s)
        return kOneByteCode;
    size_t i = 0;
    while (s[i] != 0) {
        const size_t size = CodeSize(s + i);
        // For 0xF7 0x00 0x41, index 1 falls inside the first code and reports kSecondByte, while
        // index 2 reports kOneByteCode.
        if (index < i + size)
            return index == i ? (size == 2 ? kLeadByte : kOneByteCode) : kSecondByte;
        i += size;
    }
    return kOneByteCode;
}

bool IsLeadByte(const uint8_t* s, size_t index)
{
    return ByteType(s, index) == kLeadByte;
}

bool IsSecondByte(const uint8_t* s, size_t index)
{
    return ByteType(s, index) == kSecondByte;
}

uint8_t* Copy(uint8_t* dst, const uint8_t* src)
{
    if (!dst)
        return dst;
    const size_t n = Length(src);
    // Length counts a zero second byte, so a final 0xF7 0x00 is copied whole and the zero written
    // after it ends the string. memmove allows dst and src to overlap.
    if (n)
        std::memmove(dst, src, n);
    dst[n] = 0;
    return dst;
}

uint8_t* Append(uint8_t* dst, const uint8_t* src)
{
    if (!dst)
        return dst;
    Copy(dst + Length(dst), src);
    return dst;
}

uint8_t* AppendN(uint8_t* dst, const uint8_t* src, size_t n)
{
    if (!dst)
        return dst;
    uint8_t* end = dst + Length(dst);
    end[CopyWholeCodes(end, src, n)] = 0;
    return dst;
}

std::unique_ptr<uint8_t[]> Dup(const uint8_t* src)
{
    const size_t n = Length(src);
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[n + 1]);
    if (copy)
        Copy(copy.get(), src);
    return copy;
}

uint8_t* CopyN(uint8_t* dst, const uint8_t* src, size_t n)
{
    if (!dst)
        return dst;
    // Every byte from the end of the whole codes up to n is zeroed, which also fills the place of
    // a lead byte that did not fit.
    for (size_t i = CopyWholeCodes(dst, src, n); i < n; ++i)
        dst[i] = 0;
    return dst;
}

int CompareN(const uint8_t* a, const uint8_t* b, size_t n)
{
    static const uint8_t empty[1] = {0};
    if (!a)
        a = empty;
    if (!b)
        b = empty;
    // Up to a difference both strings have the same codes, so a's tell where they start.
    bool codeStart = true;
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        // Only a zero that starts a code is a common end. A zero second byte, as in 0xF7 0x00,
        // finds codeStart false, and the comparison goes on to the next code.
        if (codeStart && a[i] == 0)
            break;
        codeStart = !(codeStart && IsLeadByte(a[i]));
    }
    return 0;
}

const uint8_t* FindFirst(const uint8_t* s, uint32_t code)
{
    for (const uint8_t* p = s; p && *p; p += CodeSize(p)) {
        const bool twoByte = IsLeadByte(*p);
        if (twoByte == (code > 0xFF) && CodeAt(p) == code)
            return p;
    }
    return nullptr;
}

const uint8_t* FindLast(const uint8_t* s, uint32_t code)
{
    const uint8_t* found = nullptr;
    for (const uint8_t* p = s; p && *p; p += CodeSize(p)) {
        const bool twoByte = IsLeadByte(*p);
        if (twoByte == (code > 0xFF) && CodeAt(p) == code)
            found = p;
    }
    return found;
}

void ToLower(uint8_t* p)
{
    if (p && *p >= 'A' && *p <= 'Z')
        *p = uint8_t(*p - 'A' + 'a');
}

void ToUpper(uint8_t* p)
{
    if (p && *p >= 'a' && *p <= 'z')
        *p = uint8_t(*p - 'a' + 'A');
}

int IntToText(int32_t value, uint8_t* out)
{
    if (!out)
        return 0;
    // Work on the magnitude in 64 bits: negating INT32_MIN as an int is undefined.
    int64_t magnitude = value;
    int length = 0;
    if (magnitude < 0) {
        out[length++] = '-';
        magnitude = -magnitude;
    }
    uint8_t digits[10];
    int count = 0;
    do {
        // The do loop writes "0" for zero. Digits come out lowest first and are reversed below.
        // INT32_MIN gives a sign and ten digits, eleven bytes before the zero.
        digits[count++] = uint8_t('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
        out[length++] = digits[--count];
    out[length] = 0;
    return length;
}

} // namespace CalcStr
