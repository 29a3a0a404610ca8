#include "DisplayText.h"

#include "CalcString.h"
#include "CharTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Display table of each high byte, or -1 where the high byte has none.
constexpr std::array<int8_t, 256> kTableOfHighByte = [] {
    std::array<int8_t, 256> tables{};
    tables.fill(-1);
    for (int t = 0; t < LumbraTables::kDisplayTableCount; ++t)
        tables[LumbraTables::kDisplayTableLeads[t]] = int8_t(t);
    return tables;
}();

const LumbraTables::DisplayEntry* FindEntry(uint32_t code)
{
    if (code > 0xFFFF)
        return nullptr;
    const int table = kTableOfHighByte[code >> 8];
    return table < 0 ? nullptr : &LumbraTables::kDisplayTables[table][code & 0xFF];
}

// The display text of a code without copying: the table text and whether a blank
// follows it.
struct TextPiece {
    std::string_view text;
    bool blank = false;
    size_t size() const { return text.size() + (blank ? 1 : 0); }
};

bool FindText(uint32_t code, TextPiece& piece)
{
    const LumbraTables::DisplayEntry* entry = FindEntry(code);
    if (!entry)
        return false;
    piece.text = std::string_view(reinterpret_cast<const char*>(entry->text), entry->length);
    piece.blank = (entry->flags & LumbraTables::kFlagBlankFollows) != 0;
    return true;
}

// Largest count of leading bytes of the piece, at most limit, that ends on a code
// boundary of the text.
size_t CutBefore(const TextPiece& piece, size_t limit)
{
    size_t taken = 0;
    const size_t textSize = piece.text.size();
    while (taken < textSize) {
        const size_t size = (CalcStr::IsLeadByte(uint8_t(piece.text[taken])) && taken + 1 < textSize) ? 2 : 1;
        if (taken + size > limit)
            return taken;
        taken += size;
    }
    if (piece.blank && taken < limit)
        ++taken;
    return taken;
}

void AppendPiece(std::string& out, const TextPiece& piece, size_t count)
{
    const size_t fromText = std::min(count, piece.text.size());
    out.append(piece.text.data(), fromText);
    if (count > fromText)
        out.push_back(' ');
}

// Calls f with each code of the string, up to the zero that starts a code or byteCount
// bytes: a zero second byte belongs to its code (0xF7 0x00 is "If"). A lead byte in the
// last counted place is read with a zero second byte.
template <typename F> void ForEachCode(const uint8_t* codes, size_t byteCount, F&& f)
{
    if (!codes)
        return;
    for (size_t i = 0; i < byteCount && codes[i] != 0;) {
        const bool twoByte = CalcStr::IsLeadByte(codes[i]);
        const uint8_t second = (twoByte && i + 1 < byteCount) ? codes[i + 1] : 0;
        const uint32_t code = twoByte ? (uint32_t(codes[i]) << 8) | second : codes[i];
        if (!f(code))
            return;
        i += twoByte ? 2 : 1;
    }
}

} // namespace

int DisplayText(uint32_t code, uint8_t* out)
{
    TextPiece piece;
    if (!out || !FindText(code, piece))
        return -1;
    std::memcpy(out, piece.text.data(), piece.text.size());
    size_t length = piece.text.size();
    if (piece.blank)
        out[length++] = ' ';
    out[length] = 0;
    return int(length);
}

bool AppendDisplayText(uint32_t code, std::string& out)
{
    TextPiece piece;
    if (!FindText(code, piece))
        return false;
    AppendPiece(out, piece, piece.size());
    return true;
}

void ExpandToWidth(const uint8_t* codes, int n, std::string& out, size_t byteCount)
{
    out.clear();
    if (n <= 0)
        return;
    const size_t width = size_t(n);
    out.reserve(width);
    ForEachCode(codes, byteCount, [&](uint32_t code) {
        TextPiece piece;
        if (!FindText(code, piece))
            return true;
        const size_t room = width - out.size();
        if (piece.size() <= room) {
            AppendPiece(out, piece, piece.size());
            return out.size() < width;
        }
        AppendPiece(out, piece, CutBefore(piece, room));
        return false;
    });
    // Padding also fills the place of a lead byte that the cut left out.
    out.append(width - out.size(), ' ');
}

size_t AppendDisplayTexts(const uint8_t* codes, uint8_t* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    size_t length = strnlen(reinterpret_cast<const char*>(buffer), size);
    if (length >= size)
        return length;
    ForEachCode(codes, SIZE_MAX, [&](uint32_t code) {
        uint8_t text[kDisplayTextSize];
        const int textLength = DisplayText(code, text);
        if (textLength < 0)
            return true;
        if (length + size_t(textLength) >= size)
            return false;
        std::memcpy(buffer + length, text, size_t(textLength) + 1);
        length += size_t(textLength);
        return true;
    });
    return length;
}

size_t DisplayLength(const uint8_t* codes, size_t byteCount)
{
    size_t total = 0;
    ForEachCode(codes, byteCount, [&](uint32_t code) {
        TextPiece piece;
        if (FindText(code, piece))
            total += piece.size();
        return true;
    });
    return total;
}

int TokenToText(uint32_t code, char* text, int textSize)
{
    if (!text || textSize <= 0)
        return 0;
    TextPiece piece;
    if (!FindText(code, piece)) {
        text[0] = 0;
        return 0;
    }
    const size_t count = CutBefore(piece, size_t(textSize) - 1);
    const size_t fromText = std::min(count, piece.text.size());
    std::memcpy(text, piece.text.data(), fromText);
    if (count > fromText)
        text[fromText] = ' ';
    text[count] = 0;
    return int(count);
}
