// The device object's life, its debug-log switches and the small operations: model
// title, file filters and the calculator's file-name rules.
#include "RZDevice1.h"

#include "CpxDebugLog.h"
#include "LumbraPlugin.h"
#include "ProgramFolder.h"

#include <QByteArray>
#include <cstring>

CRZDevice1::CRZDevice1()
{
    Lumbra::RegisterKeyFonts();
}

// The key-font record table goes with its unique_ptr, the key buttons with the base.
CRZDevice1::~CRZDevice1() = default;

void CRZDevice1::SetDebugLog(uint32_t writeFlags, uint32_t readFlags, uint32_t target)
{
    CpxDebugLog& log = Lumbra::PluginDebugLog();
    log.SetWriteFlag(writeFlags);
    log.SetReadFlag(readFlags);
    log.SetTarget(target);
}

const char* CRZDevice1::GetModelName()
{
    return kModelName;
}

const char* CRZDevice1::GetOpenFilter()
{
    return kOpenFilter;
}

const char* CRZDevice1::GetSaveFilter()
{
    return kSaveFilter;
}

const char* CRZDevice1::GetDefaultExt()
{
    return kDefaultExt;
}

const char* CRZDevice1::GetNoticeText()
{
    return kNoticeText;
}

namespace {

// Bytes of the UTF-8 character at text: the length of a well-formed sequence, else 1
// (a stray byte counts as a character of its own, so no byte goes uncounted).
int Utf8CharLength(const unsigned char* text)
{
    const unsigned char lead = text[0];
    int length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

size_t Utf8CharCount(const char* begin, const char* end)
{
    size_t count = 0;
    for (const char* p = begin; p < end; ++count)
        p += Utf8CharLength(reinterpret_cast<const unsigned char*>(p));
    return count;
}

bool EqualsIgnoringCase(const char* text, const char* lowerCase)
{
    for (; *lowerCase; ++text, ++lowerCase) {
        const char c = (*text >= 'A' && *text <= 'Z') ? char(*text - 'A' + 'a') : *text;
        if (c != *lowerCase)
            return false;
    }
    return *text == 0;
}

} // namespace

bool CRZDevice1::IsValidFileName(const char* fileName)
{
    if (!fileName)
        return false;
    const char* end = fileName + std::strlen(fileName);
    if (Utf8CharCount(fileName, end) > 12)
        return false;
    if (std::strpbrk(fileName, "\\/:*?<>|"))
        return false;
    const char* dot = std::strrchr(fileName, '.');
    if (!dot)
        return Utf8CharCount(fileName, end) <= 8;
    return dot - fileName <= 8 && Utf8CharCount(dot + 1, end) <= 3;
}

bool CRZDevice1::IsV1FileName(const char* fileName)
{
    if (!fileName)
        return false;
    const char* dot = std::strrchr(fileName, '.');
    if (!dot || !IsValidFileName(fileName))
        return false;
    const char* ext = dot + 1;
    return ext[0] && ext[1] && (ext[0] == 'v' || ext[0] == 'V') && ext[1] == '1';
}

bool CRZDevice1::IsV1eV2eFileName(const char* fileName)
{
    if (!fileName)
        return false;
    const char* dot = std::strrchr(fileName, '.');
    if (!dot || !IsValidFileName(fileName))
        return false;
    return EqualsIgnoringCase(dot + 1, "v1e") || EqualsIgnoringCase(dot + 1, "v2e");
}

bool CRZDevice1::CopyQuotedText(const char* text, char* out, int size)
{
    if (!text || !out || size <= 0)
        return false;
    const size_t length = std::strlen(text);
    if (length < 3 || text[0] != '"' || text[length - 1] != '"')
        return false;
    const size_t inside = length - 2;
    if (inside + 1 > size_t(size))
        return false;
    std::memcpy(out, text + 1, inside);
    out[inside] = 0;
    return true;
}

const char* CRZDevice1::GetProgramFolderFile(const char* fileName)
{
    const QByteArray path = ProgramFolder().toUtf8() + QByteArray(fileName ? fileName : "");
    // A path that does not fit is no path at all: cut, it would name another file.
    if (path.size() + 1 > kPathBufferSize) {
        m_programFolderFile[0] = 0;
    } else {
        std::memcpy(m_programFolderFile.data(), path.constData(), size_t(path.size()));
        m_programFolderFile[size_t(path.size())] = 0;
    }
    return m_programFolderFile.data();
}
