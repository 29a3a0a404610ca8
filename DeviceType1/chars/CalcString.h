#pragma once
// Calculator code strings: zero-terminated byte strings in which a lead byte (0x7F,
// 0xE5, 0xE6, 0xE7, 0xF7, 0xF9) and the byte after it form one two-byte code, and every
// other byte is a one-byte code. A code's value is the byte itself, or lead * 256 +
// second byte.
//
// Only a zero that starts a code ends a string: the second byte of a code may be zero
// (0xF7 0x00 is the command "If"), so a string whose last code is such a code ends with
// one more zero. Every operation treats a null string as empty.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace CalcStr {

constexpr bool IsLeadByte(uint8_t byte)
{
    return byte == 0x7F || byte == 0xE5 || byte == 0xE6 || byte == 0xE7 || byte == 0xF7 || byte == 0xF9;
}

// Kinds of byte that ByteType reports.
constexpr int kOneByteCode = 0;
constexpr int kLeadByte = 1;
constexpr int kSecondByte = 2;

// Smallest buffer IntToText needs: sign, ten digits and the zero.
constexpr size_t kIntTextSize = 12;

// Bytes before the terminating zero; LengthN looks at no more than n bytes and gives at
// most n.
size_t Length(const uint8_t* s);
size_t LengthN(const uint8_t* s, size_t n);
size_t Count(const uint8_t* s);

// Value of the code that starts at p (0 at the end of the string).
uint32_t CodeAt(const uint8_t* p);
// Position after the code that starts at p; p itself at the end of the string.
const uint8_t* Next(const uint8_t* p);
uint8_t* Next(uint8_t* p);
// Start of the code before p, given the string's start: the byte two back is taken as
// the code's start when it is a lead byte.
const uint8_t* Prev(const uint8_t* start, const uint8_t* p);

// kLeadByte, kSecondByte or kOneByteCode for the byte at index, found by walking from
// the start; the first byte is never a second byte, and bytes at or past the end
// report kOneByteCode.
int ByteType(const uint8_t* s, size_t index);
bool IsLeadByte(const uint8_t* s, size_t index);
bool IsSecondByte(const uint8_t* s, size_t index);

// As the plain-string operations, up to the terminating zero; dst must be large enough.
// A null dst does nothing.
uint8_t* Copy(uint8_t* dst, const uint8_t* src);
uint8_t* Append(uint8_t* dst, const uint8_t* src);
// Appends at most n bytes of src and a zero, never half a code: a lead byte followed by
// the zero would read as a code whose second byte is zero.
uint8_t* AppendN(uint8_t* dst, const uint8_t* src, size_t n);
// Allocated copy; null when memory runs out.
std::unique_ptr<uint8_t[]> Dup(const uint8_t* src);
// Writes exactly n bytes as the plain bounded copy does (zeros after the source's
// end), but never half a code: where only the lead byte of a code would fit, a zero is
// written in its place.
uint8_t* CopyN(uint8_t* dst, const uint8_t* src, size_t n);
// -1, 0 or 1 by the first differing byte within n bytes; the strings' ends count as
// bytes, and nothing after a common end is compared (a common zero second byte is no
// end).
int CompareN(const uint8_t* a, const uint8_t* b, size_t n);

// Position of the first or last code of that value; values below 256 match one-byte
// codes only, larger values two-byte codes only. Null when absent.
const uint8_t* FindFirst(const uint8_t* s, uint32_t code);
const uint8_t* FindLast(const uint8_t* s, uint32_t code);

// One ASCII letter in place.
void ToLower(uint8_t* p);
void ToUpper(uint8_t* p);

// Decimal digits of value, with a minus sign when negative, into out (at least
// kIntTextSize bytes); returns the number of bytes before the zero.
int IntToText(int32_t value, uint8_t* out);

} // namespace CalcStr
