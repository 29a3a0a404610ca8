#pragma once
// A growable UTF-16 text, the clipboard converter's working text. A leading byte-order
// mark of what is assigned or appended is skipped. The text may have no buffer at all
// (new, cleared, or assigned a null text): get() is then null. The ANSI forms read
// Windows-1252.
#include <cstddef>
#include <string>
#include <string_view>

class CWideString {
public:
    CWideString() = default;
    virtual ~CWideString();
    CWideString(const CWideString&) = default;
    CWideString& operator=(const CWideString&) = default;

    // A null text leaves the string empty without a buffer.
    void Assign(const char16_t* text);
    void Assign(std::u16string_view text);
    void Assign(char16_t ch);
    void AssignAnsi(const char* text);
    void AssignAnsi(char ch);
    void Assign(const CWideString& other);

    void Append(const char16_t* text);
    void Append(std::u16string_view text);
    void Append(char16_t ch);
    void AppendAnsi(const char* text);
    void AppendAnsi(char ch);
    void Append(const CWideString& other);

    void Clear();
    // The zero-terminated text, or null without a buffer.
    const char16_t* get() const { return m_bBuffer ? m_text.c_str() : nullptr; }
    size_t GetLength() const { return m_text.size(); }
    std::u16string_view View() const { return m_text; }
    std::u16string& Text() { return m_text; }

private:
    std::u16string m_text;
    bool m_bBuffer = false;
};
