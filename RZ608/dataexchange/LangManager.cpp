/*
 * Finds the spreadsheet language files in the program folder's FuncTbl folder and loads one
 * language's function names into the single table the manager owns. ScanLanguageFiles lists the
 * folder's .ini files in a fixed order, reads each file's header and keeps the first file for each
 * language id; once a file has been accepted it does not scan again. LoadFunctionTable scans,
 * clears the table, then reads the chosen file, and GetDecimalChar and GetLanguageList build on
 * these two. Every file load goes through LoadFile, which counts it.
 */
#include "dataexchange/LangManager.h"

#include "ExcelString.h"
#include "IniFile.h"
#include "ProgramFolder.h"

#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

constexpr char kFolder[] = "FuncTbl";
constexpr char kLanguageSection[] = "Language";
constexpr char kFunctionSection[] = "function";
// What the profile functions' buffers held: the header values and each name.
constexpr int kHeaderChars = 32;
// Key 41 holds the decimal character; as it lies within 0 to 44, NameId also takes it as a table
// name.
constexpr int kDecimalKey = 41;

std::unique_ptr<LangManager>& Instance()
{
    // GetInstance fills this pointer on first use and ResetForTest empties it.
    static std::unique_ptr<LangManager> instance;
    return instance;
}

// The leading decimal number, as the run-time's conversion reads it: blanks, a sign,
// digits; 0 without digits. Saturates instead of overflowing.
int LeadingDecimal(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i].unicode() - u'0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A value as the profile functions hand it out: up to its first zero character.
QString ProfileValue(const IniFile& file, const QString& key)
{
    QString value = file.GetString(QLatin1String(kFunctionSection), key);
    const qsizetype zero = value.indexOf(QChar(0));
    if (zero >= 0)
        value.truncate(zero);
    return value;
}

// A key of section "function" that names a table id: decimal digits only, 0 to 44.
std::optional<int> NameId(const QString& key)
{
    // At most two characters, so "07" gives 7 while "007" is passed over.
    if (key.isEmpty() || key.size() > 2)
        return std::nullopt;
    int id = 0;
    for (QChar ch : key) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        id = id * 10 + (ch.unicode() - u'0');
    }
    // Ids 45 to 99 are refused.
    return id <= LangManager::kMaxNameId ? std::optional<int>(id) : std::nullopt;
}

// Windows names match "*.ini" in any letter case; the order of the folder's listing is
// not something to rely on, so names are sorted without regard to case, then with it.
bool NameBefore(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // Names equal but for case fall back to code-unit order: "B.ini" comes before "b.ini", while
    // "a.ini" comes before "B.ini".
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

LangManager* LangManager::GetInstance()
{
    std::unique_ptr<LangManager>& instance = Instance();
    if (!instance)
        instance = std::make_unique<LangManager>();
    return instance.get();
}

void LangManager::ResetForTest()
{
    Instance().reset();
}

LangManager::LangManager() = default;
LangManager::~LangManager() = default;

bool LangManager::LoadFile(IniFile& file, const QString& path)
{
    // Counts every attempt, whether the load succeeds or not.
    ++m_nFilesRead;
    return file.Load(path);
}

int LangManager::ScanLanguageFiles()
{
    // Once any file is accepted, every later call returns at once, even if the folder has changed.
    if (!m_languages.empty())
        return kScanOk;
    const QString programFolder = ProgramFolder();
    if (programFolder.isEmpty()) {
        ClearLanguages();
        return kScanPathError;
    }
    const QString folder = programFolder + QLatin1String(kFolder) + QLatin1Char('/');
    namespace fs = std::filesystem;
    std::error_code error;
    // The error_code overload reports a missing folder as kScanNoFile instead of throwing.
    fs::directory_iterator it(fs::path(folder.toStdString()), error);
    if (error)
        return kScanNoFile;
    QStringList names;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        const QString name = QString::fromStdString(it->path().filename().string());
        // The suffix is matched in any case, and directories with such a name are left out.
        if (name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive) && !it->is_directory(error))
            names.append(name);
    }
    if (error) {
        ClearLanguages();
        return kScanEnumerationError;
    }
    // Nothing is accepted here, so the map stays empty and the next call scans again.
    if (names.isEmpty())
        return kScanNoFile;
    // Sorting fixes which file wins when two give the same ID: the first in this order, because
    // the count check below drops the later ones.
    std::sort(names.begin(), names.end(), NameBefore);
    for (const QString& name : names) {
        auto entry = std::make_unique<LanguageEntry>();
        // A rejected header or a repeated id leaves the entry unused. The scan still returns
        // kScanOk when no header is accepted, which leaves the map empty for the next scan.
        if (ReadLanguageHeader(*entry, folder + name) && !m_languages.count(entry->id))
            m_languages.emplace(entry->id, std::move(entry));
    }
    return kScanOk;
}

bool LangManager::ReadLanguageHeader(LanguageEntry& entry, const QString& path)
{
    IniFile file;
    // The header is parsed only after the load succeeds; the read is counted either way.
    return LoadFile(file, path) && ReadLanguageHeader(entry, file, path);
}

bool LangManager::ReadLanguageHeader(LanguageEntry& entry, const IniFile& file, const QString& path)
{
    // The reader finds sections without regard to case; the files must name them exactly.
    const QStringList sections = file.SectionNames();
    // QStringList::contains compares with case by default, so "language" does not count.
    if (!sections.contains(QLatin1String(kLanguageSection)) ||
        !sections.contains(QLatin1String(kFunctionSection)))
        return false;
    const QString idText = file.GetString(kLanguageSection, QStringLiteral("ID"), {}, kHeaderChars);
    const QString fontText = file.GetString(kLanguageSection, QStringLiteral("FontCode"), {}, kHeaderChars);
    // Both values must be there; "12abc" then reads as 12, while "abc" reads as 0 and is refused
    // below.
    if (idText.isEmpty() || fontText.isEmpty())
        return false;
    const int id = LeadingDecimal(idText);
    const int fontCode = LeadingDecimal(fontText);
    if (id <= 0 || fontCode <= 0)
        return false;
    // The entry is written only on success, so a false return leaves the caller's entry as it was.
    entry = {id, fontCode, path};
    return true;
}

bool LangManager::ReadFunctionNames(const IniFile& file, ExcelString& table, char16_t* decimalChar)
{
    // Zeroed first, so every false return leaves 0.
    if (decimalChar)
        *decimalChar = 0;
    const QStringList keys = file.KeyNames(kFunctionSection);
    if (keys.isEmpty())
        return false;
    for (const QString& key : keys) {
        const std::optional<int> id = NameId(key);
        if (!id)
            continue;
        const QString value = ProfileValue(file, key);
        // The size is counted in UTF-16 units, so the UTF-8 check below is still needed: 40
        // characters that take two bytes each fit 79 units but need 80 bytes.
        if (value.isEmpty() || value.size() > kNameBytes - 1)
            return false;
        const QByteArray utf8 = value.toUtf8();
        if (utf8.size() > kNameBytes - 1)
            return false;
        // Names set before a later failure stay in the table.
        table.SetName(utf8.toStdString(), *id);
    }
    const QString decimal = ProfileValue(file, QString::number(kDecimalKey));
    // An empty decimal key fails the load even after every name was set.
    if (decimal.isEmpty())
        return false;
    // Only the first UTF-16 unit is kept.
    if (decimalChar)
        *decimalChar = decimal[0].unicode();
    return true;
}

ExcelString* LangManager::LoadFunctionTable(int languageId)
{
    // The language already loaded is returned without reading any file.
    if (IsLoaded(languageId))
        return m_pFunctionTable.get();
    if (ScanLanguageFiles() != kScanOk)
        return nullptr;
    if (!m_pFunctionTable)
        m_pFunctionTable = std::make_unique<ExcelString>();
    // The table and the current language are reset before the lookup, so an unknown id or a failed
    // read leaves no language loaded and the next request reads the file again.
    m_pFunctionTable->Clear();
    m_nCurrentLanguage = kNoLanguage;
    m_decimalChar = 0;
    const auto found = m_languages.find(languageId);
    if (found == m_languages.end())
        return nullptr;
    IniFile file;
    char16_t decimal = 0;
    if (!LoadFile(file, found->second->path) || !ReadFunctionNames(file, *m_pFunctionTable, &decimal))
        return nullptr;
    // Set only once the whole file has been read, so IsLoaded is true only for a complete table.
    m_decimalChar = decimal;
    m_nCurrentLanguage = languageId;
    return m_pFunctionTable.get();
}

int LangManager::GetDecimalChar(char* out, int languageId)
{
    if (out)
        *out = 0;
    if (!IsLoaded(languageId) && !LoadFunctionTable(languageId))
        return kDecimalNotLoaded;
    // The character travels as 8 bits: one above 7 bits would turn into another.
    if (m_decimalChar == 0 || m_decimalChar > 0x7F)
        return kDecimalMissing;
    if (out)
        *out = char(m_decimalChar);
    return kDecimalOk;
}

int LangManager::GetLanguageList(std::map<int, int>& out)
{
    // Cleared first, so a failed scan leaves the map empty.
    out.clear();
    const int result = ScanLanguageFiles();
    if (result == kScanOk)
        for (const auto& [id, entry] : m_languages)
            out.emplace(id, entry->fontCode);
    return result;
}
