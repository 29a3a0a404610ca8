/*
 * Holds UTF-16 text together with a flag, m_bBuffer, that every Assign or Append sets and Clear
 * resets. Each text that comes in loses one leading byte-order mark, and narrow text is first
 * converted from code page 1252. Appending another CWideString adds its text only when that
 * string's flag is set.
 */
#include "WideString.h"

#include "Encodings.h"

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

std::u16string_view WithoutMark(std::u16string_view text)
{
    if (!text.empty() && text.front() == kByteOrderMark)
        text.remove_prefix(1);
    return text;
}

std::u16string FromAnsi(std::string_view text)
{
    const QString unicode = Cp1252ToUnicode(QByteArrayView(text.data(), qsizetype(text.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(unicode.utf16()), size_t(unicode.size()));
}

} // namespace

CWideString::~CWideString() = default;

void CWideString::Assign(const char16_t* text)
{
    if (!text) {
        Clear();
        return;
    }
    Assign(std::u16string_view(text));
}

void CWideString::Assign(std::u16string_view text)
{
    m_text.assign(WithoutMark(text));
    // The flag is set even for an empty text, so an assigned empty string still differs from a
    // cleared one.
    m_bBuffer = true;
}

void CWideString::Assign(char16_t ch)
{
    Assign(std::u16string_view(&ch, 1));
}

void CWideString::AssignAnsi(const char* text)
{
    if (!text) {
        Clear();
        return;
    }
    Assign(FromAnsi(text));
}

void CWideString::AssignAnsi(char ch)
{
    Assign(FromAnsi(std::string_view(&ch, 1)));
}

void CWideString::Assign(const CWideString& other)
{
    if (&other == this)
        return;
    m_text = other.m_text;
    m_bBuffer = other.m_bBuffer;
}

void CWideString::Append(const char16_t* text)
{
    if (text)
        Append(std::u16string_view(text));
}

void CWideString::Append(std::u16string_view text)
{
    m_text.append(WithoutMark(text));
    m_bBuffer = true;
}

void CWideString::Append(char16_t ch)
{
    Append(std::u16string_view(&ch, 1));
}

void CWideString::AppendAnsi(const char* text)
{
    if (text)
        Append(FromAnsi(text));
}

void CWideString::AppendAnsi(char ch)
{
    Append(FromAnsi(std::string_view(&ch, 1)));
}

void CWideString::Append(const CWideString& other)
{
    const std::u16string copy = other.m_text; // other may be this string
    // A string that was cleared, or never given text, adds nothing here.
    if (other.m_bBuffer)
        Append(std::u16string_view(copy));
}

void CWideString::Clear()
{
    m_text.clear();
    m_text.shrink_to_fit();
    // Clear empties the text and resets the flag that Append(const CWideString&) checks.
    m_bBuffer = false;
}
