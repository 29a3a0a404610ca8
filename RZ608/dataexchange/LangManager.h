// dataexchange/: the spreadsheet languages, the function-name tables of the program folder's FuncTbl/. It
// includes only its own headers of RZ608/ (RZ608/Layers.cmake); outside RZ608/ it builds on common/ and
// platform/.

#pragma once

// The spreadsheet language tables: one ini file per language in the folder "FuncTbl"
// of the program folder, each with a section "Language" (ID, FontCode) and a section
// "function" (one key per ExcelString id, 0 to 44). The manager knows the files, fills
// the one function-name table with the language asked for, and gives the decimal
// character (the first character of key 41) and the list of languages.
//
// The folder is scanned once per run (again only while no file was accepted). Loading
// the language that is already loaded reads no file; a failed load leaves no language
// loaded, so the next request loads again.
//
// User-interface thread only.
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

class ExcelString;
class IniFile;

class LangManager {
public:
    // Scan results.
    static constexpr int kScanOk = 0;
    static constexpr int kScanPathError = 1;
    static constexpr int kScanNoFile = 2;
    static constexpr int kScanEnumerationError = 3;
    // GetDecimalChar results.
    static constexpr int kDecimalOk = 0;
    static constexpr int kDecimalMissing = 4;
    static constexpr int kDecimalNotLoaded = 5;
    // No language loaded.
    static constexpr int kNoLanguage = 0xFFFF;
    // English, as the language files number it.
    static constexpr int kEnglishLanguage = 9;
    // The highest id of the function-name table.
    static constexpr int kMaxNameId = 44;
    // A name's UTF-8 form, zero included, fits this many bytes.
    static constexpr int kNameBytes = 80;

    struct LanguageEntry {
        int id = 0;
        int fontCode = 0;
        QString path;
    };

    // The language a setting names: 0, none chosen and none installed, is English.
    static constexpr int EffectiveLanguage(int setting) { return setting != 0 ? setting : kEnglishLanguage; }

    // Created on first use, deleted at process exit.
    static LangManager* GetInstance();
    // Tests: forgets the instance (files, table, loaded language, read count).
    static void ResetForTest();

    LangManager();
    virtual ~LangManager();
    LangManager(const LangManager&) = delete;
    LangManager& operator=(const LangManager&) = delete;

    // The table holding that language, or nullptr. The table stays owned by the manager
    // and changes with the next load of another language.
    ExcelString* LoadFunctionTable(int languageId);
    // kDecimalOk with the language's decimal character in *out; kDecimalMissing when the
    // language is loaded but has no decimal character of 7 bits (the callers use it as
    // an 8-bit character); kDecimalNotLoaded when it cannot be loaded. *out is 0 unless
    // kDecimalOk.
    int GetDecimalChar(char* out, int languageId);
    // Language id -> font code of every accepted file; the scan result.
    int GetLanguageList(std::map<int, int>& out);
    int ScanLanguageFiles();
    // One file's header: both sections present (names exactly as written here), ID and
    // FontCode decimal numbers above 0.
    bool ReadLanguageHeader(LanguageEntry& entry, const QString& path);
    static bool ReadLanguageHeader(LanguageEntry& entry, const IniFile& file, const QString& path);
    // Fills table from a loaded file's section "function": keys that are not an id from
    // 0 to 44 are passed over; an empty value, or one longer than 79 characters or 79
    // UTF-8 bytes, ends the load with false (the table keeps what was set). True, with
    // the decimal character (0 without key 41) in *decimalChar, when every name was set
    // and key 41 is not empty.
    static bool ReadFunctionNames(const IniFile& file, ExcelString& table, char16_t* decimalChar);

    // How many language files were read since the instance was made.
    int FilesRead() const { return m_nFilesRead; }
    int CurrentLanguage() const { return m_nCurrentLanguage; }

private:
    bool LoadFile(IniFile& file, const QString& path);
    bool IsLoaded(int languageId) const
    {
        return m_nCurrentLanguage != kNoLanguage && languageId == m_nCurrentLanguage;
    }
    void ClearLanguages() { m_languages.clear(); }

    std::map<int, std::unique_ptr<LanguageEntry>> m_languages;
    std::unique_ptr<ExcelString> m_pFunctionTable;
    int m_nCurrentLanguage = kNoLanguage;
    char16_t m_decimalChar = 0;
    int m_nFilesRead = 0;
};
