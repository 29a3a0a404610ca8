/*
 * Tests IniFile: LoadFromData and Load parse sections and keys whose names compare without case,
 * GetString and GetInt apply their own value rules, and a failed load clears all content and sets
 * Error. The static WriteString edits one entry of a file on disk and is checked byte for byte. It
 * keeps the file's encoding, line breaks and other lines. It refuses any write the reader would
 * see differently or that would pass kMaxFileSize. Several write tests load the bytes before and
 * after with IniFile to prove every other entry reads the same.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Writes a byte-order mark, then each UTF-16 code unit in the chosen byte order; iterating QChar
// walks code units, so a lone surrogate is written as it is.
QByteArray Utf16Bytes(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; the IniFile is returned even when loading failed.
IniFile Loaded(const QByteArray& bytes)
{
    IniFile ini;
    EXPECT_TRUE(ini.LoadFromData(bytes)) << ini.Error().toStdString();
    return ini;
}

// Every parsing rule shows in one file; each case reads one name.
const char kRules[] = "orphan=before any section\r\n"
                      "[Model]\r\n"
                      "  Path   =   Lumbra  \r\n"
                      "path=second spelling loses\r\n"
                      "Quoted=\"  kept blanks  \"\r\n"
                      "Single='x'\r\n"
                      "Doubled=\"\"twice\"\"\r\n"
                      "Unbalanced=\"open\r\n"
                      "Mixed=\"a'\r\n"
                      "Lone=\"\r\n"
                      "Inner=a \"b\" c\r\n"
                      "List=1,2, 3 ,\r\n"
                      "Equation=a=b=c\r\n"
                      "Empty=\r\n"
                      "; Comment=not a key\r\n"
                      "  ;Indented=comment too\r\n"
                      "no equals sign here\r\n"
                      "=no name\r\n"
                      "Hash#=kept\r"
                      "Carriage=return only\r"
                      "[ Other ] trailing text\n"
                      "Key=other\n"
                      "[MODEL]\n"
                      "Path=repeated section\n"
                      "OnlyInRepeat=never seen\n"
                      "[Unclosed\n"
                      "Key=unclosed\n";

TEST(IniFile, ParsingRules)
{
    // kRules is read once. Names and values are trimmed, and the first spelling of a key wins. A
    // repeated [MODEL] header adds nothing. Text after ] and a missing ] still name a section, and
    // a lone CR ends a line as LF does.
    const IniFile ini = Loaded(kRules);
    struct Case {
        const char* section;
        const char* key;
        std::optional<QString> expected; // nullopt: the key is not there
    };
    // Quotes are stripped only as one matching pair around the whole value, so Doubled keeps its
    // inner pair while Lone, Mixed, Unbalanced and Inner stay as written; a line splits at its
    // first =, and # starts no comment.
    const Case cases[] = {
        {"Model", "Path", QStringLiteral("Lumbra")},
        {"model", "PATH", QStringLiteral("Lumbra")},
        {"Model", "Quoted", QStringLiteral("  kept blanks  ")},
        {"Model", "Single", QStringLiteral("x")},
        {"Model", "Doubled", QStringLiteral("\"twice\"")},
        {"Model", "Unbalanced", QStringLiteral("\"open")},
        {"Model", "Mixed", QStringLiteral("\"a'")},
        {"Model", "Lone", QStringLiteral("\"")},
        {"Model", "Inner", QStringLiteral("a \"b\" c")},
        {"Model", "List", QStringLiteral("1,2, 3 ,")},
        {"Model", "Equation", QStringLiteral("a=b=c")},
        {"Model", "Empty", QString()},
        {"Model", "Hash#", QStringLiteral("kept")},
        {"Model", "Carriage", QStringLiteral("return only")},
        {"Model", "Comment", std::nullopt},
        {"Model", "; Comment", std::nullopt},
        {"Model", "Indented", std::nullopt},
        {"Model", "OnlyInRepeat", std::nullopt},
        {"Model", "", std::nullopt},
        {"Other", "Key", QStringLiteral("other")},
        {"Unclosed", "key", QStringLiteral("unclosed")},
        {"", "orphan", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // HasKey and GetString agree: Empty is present with an empty value, while lines before any
        // section, comments, lines without = and empty names give no key at all.
        EXPECT_EQ(ini.HasKey(c.section, c.key), c.expected.has_value());
        EXPECT_EQ(ini.GetString(c.section, c.key, QStringLiteral("<default>")),
                  c.expected.value_or(QStringLiteral("<default>")));
    }
}

TEST(IniFile, NamesInFileOrderWithFirstSpellingOfDuplicates)
{
    const IniFile ini = Loaded(kRules);
    // Section and key names come in file order with their first spelling; the repeated [MODEL]
    // contributes neither a name nor keys.
    EXPECT_EQ(ini.SectionNames(), QStringList({"Model", "Other", "Unclosed"}));
    EXPECT_EQ(ini.KeyNames(QStringLiteral("MODEL")),
              QStringList({"Path", "Quoted", "Single", "Doubled", "Unbalanced", "Mixed", "Lone", "Inner",
                           "List", "Equation", "Empty", "Hash#", "Carriage"}));
    EXPECT_TRUE(ini.KeyNames(QStringLiteral("Missing")).isEmpty());
    EXPECT_TRUE(ini.HasSection(QStringLiteral("other")));
    EXPECT_FALSE(ini.HasSection(QStringLiteral("Missing")));
}

TEST(IniFile, NamesCompareWithoutCaseBeyondAscii)
{
    // The literal is UTF-8 from the source, so the lookup must fold case for characters beyond
    // ASCII.
    const IniFile ini = Loaded("[Ärger]\nSchlüssel=1\n");
    EXPECT_EQ(ini.GetInt(QStringLiteral("ärger"), QStringLiteral("SCHLÜSSEL"), -1), 1);
}

TEST(IniFile, Encodings)
{
    const QString sample = QStringLiteral("[Sec]\r\nKey=é€→θ\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    const Case cases[] = {
        {"UTF-16 LE with mark", Utf16Bytes(sample, false), QStringLiteral("é€→θ")},
        {"UTF-16 BE with mark", Utf16Bytes(sample, true), QStringLiteral("é€→θ")},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + sample.toUtf8(), QStringLiteral("é€→θ")},
        {"UTF-8 without mark", sample.toUtf8(), QStringLiteral("é€→θ")},
        // One byte that cannot start UTF-8 turns the whole file to Windows-1252.
        {"invalid UTF-8", QByteArray("[Sec]\nKey=caf\xE9 \x80 \x81\n[\xC3\xA9]\n"),
         QStringLiteral("caf\u00E9 \u20AC \u0081")},
        {"cut UTF-8 sequence at the end", QByteArray("[Sec]\nKey=\xC3"), QStringLiteral("\u00C3")},
        {"overlong UTF-8", QByteArray("[Sec]\nKey=\xC0\xAF"), QStringLiteral("\u00C0\u00AF")},
        // With a mark the file is UTF-8 whatever follows; bad bytes become U+FFFD.
        {"UTF-8 mark, bad byte", QByteArray("\xEF\xBB\xBF[Sec]\nKey=a\xFF"), QStringLiteral("a\uFFFD")},
        {"UTF-16 odd last byte", Utf16Bytes(QStringLiteral("[Sec]\nKey=ab"), false) + 'x',
         QStringLiteral("ab\uFFFD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a mark, any invalid, cut or overlong UTF-8 sequence makes the whole file
        // Windows-1252, so even the valid C3 A9 section name in that case reads as two characters;
        // with a mark, bad bytes become U+FFFD, as does a UTF-16 file's odd last byte.
        const IniFile ini = Loaded(c.bytes);
        EXPECT_EQ(ini.GetString(QStringLiteral("Sec"), QStringLiteral("Key")), c.expected);
    }
}

TEST(IniFile, GetIntRules)
{
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"12", 12},
        {"-12", -12},
        {"+7", 7},
        {"  42  ", 42},
        {"\"15\"", 15},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-0x10", -16},
        {"0x7fffffff", 2147483647},
        {"0xFFFFFFFF", -1},
        {"4294967295", -1},
        {"-2147483648", -2147483647 - 1},
        {"99999999999", int(uint32_t(99999999999ULL))},
        {"12abc", 12},
        {"1,5", 1},
        {"0x1G", 1},
        {"abc", 0},
        {"0x", 0},
        {"-", 0},
        {"- 5", 0},
        {"\xD9\xA3", 0}, // an Arabic-Indic digit is not a digit here
    };
    // Blanks and one pair of quotes go, then an optional sign, an optional 0x in either case, and
    // digits up to the first non-digit. Results wrap to 32 bits: 0xFFFFFFFF and 4294967295 give
    // -1, and 99999999999 keeps its low 32 bits. A value with no digits, or a blank after the
    // sign, gives 0 rather than the default.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const IniFile ini = Loaded(QByteArray("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.GetInt(QStringLiteral("S"), QStringLiteral("k"), 555), c.expected);
    }

    // An empty value, including one left empty by removing its quotes, returns the default, unlike
    // a value without digits, which gives 0.
    const IniFile ini = Loaded("[S]\nempty=\nquotes=\"\"\n");
    EXPECT_EQ(ini.GetInt(QStringLiteral("S"), QStringLiteral("empty"), 555), 555);
    EXPECT_EQ(ini.GetInt(QStringLiteral("S"), QStringLiteral("quotes"), 555), 555);
    EXPECT_EQ(ini.GetInt(QStringLiteral("S"), QStringLiteral("missing"), -3), -3);
    EXPECT_EQ(ini.GetInt(QStringLiteral("Missing"), QStringLiteral("empty"), 9), 9);
}

TEST(IniFile, GetStringCutsLikeABufferOfMaxChars)
{
    const IniFile ini = Loaded("[S]\nk=abcdef\npair=ab\xF0\x9F\x98\x80\n");
    struct Case {
        const char* key;
        int maxChars;
        QString expected;
    };
    // maxChars acts as a buffer size with room for a terminator: the result keeps at most maxChars
    // - 1 code units, so 1 gives empty and 4 gives abc, while 0 or less means no limit.
    const Case cases[] = {
        {"k", 0, QStringLiteral("abcdef")},
        {"k", -4, QStringLiteral("abcdef")},
        {"k", 1, QString()},
        {"k", 4, QStringLiteral("abc")},
        {"k", 7, QStringLiteral("abcdef")},
        {"k", 8, QStringLiteral("abcdef")},
        {"missing", 3, QStringLiteral("de")}, // the default is cut as well
        {"pair", 4, QStringLiteral("ab")},    // never half a surrogate pair
        {"pair", 5, QStringLiteral("ab\U0001F600")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.maxChars));
        // pair holds ab and one surrogate pair, 4 code units: maxChars 4 allows 3, which would
        // split the pair, so the cut falls back to ab, while 5 allows all 4.
        EXPECT_EQ(ini.GetString(QStringLiteral("S"), c.key, QStringLiteral("def"), c.maxChars), c.expected);
    }
}

TEST(IniFile, LoadFailuresGiveAReasonAndLeaveNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.ini"));
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[S]\nk=v\n");
    }
    const QString oversize = dir.filePath(QStringLiteral("big.ini"));
    {
        QFile file(oversize);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte past the limit, so Load must refuse the file by its size.
        ASSERT_TRUE(file.resize(IniFile::kMaxFileSize + 1));
    }
    // A directory named like an ini file must fail to load too.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));

    const QString failing[] = {
        dir.filePath(QStringLiteral("missing.ini")),
        dir.filePath(QStringLiteral("folder.ini")),
        oversize,
        QString(),
    };
    for (const QString& path : failing) {
        SCOPED_TRACE(path.toStdString());
        IniFile ini;
        // Loading good first shows that a success leaves Error empty and that a later failure
        // clears what was loaded.
        ASSERT_TRUE(ini.Load(good));
        EXPECT_TRUE(ini.Error().isEmpty());
        EXPECT_FALSE(ini.Load(path));
        EXPECT_FALSE(ini.Error().isEmpty());
        EXPECT_TRUE(ini.SectionNames().isEmpty());
        // The earlier key must be gone, so the default comes back.
        EXPECT_EQ(ini.GetString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("gone")), "gone");
    }
}

TEST(IniFile, ACopyKeepsItsContentWhenTheOriginalIsReloadedOrGone)
{
    // The copy and the assignment must hold their own content, unaffected by reloading or
    // destroying the original.
    auto original = std::make_unique<IniFile>(Loaded("[S]\nk=first\n"));
    const IniFile copy = *original;
    ASSERT_TRUE(original->LoadFromData("[T]\nk=second\n"));
    IniFile assigned;
    assigned = *original;
    original.reset();
    EXPECT_EQ(copy.GetString(QStringLiteral("s"), QStringLiteral("K")), "first");
    EXPECT_EQ(copy.KeyNames(QStringLiteral("S")), QStringList{"k"});
    EXPECT_EQ(assigned.GetString(QStringLiteral("T"), QStringLiteral("k")), "second");
    // assigned holds only the reloaded content, with no trace of section S.
    EXPECT_FALSE(assigned.HasSection(QStringLiteral("S")));
}

TEST(IniFile, SizeLimitIsSixteenMebibytesInclusive)
{
    QByteArray data = "[S]\nk=v\n";
    // The semicolons form one comment line that brings the data to exactly kMaxFileSize bytes; one
    // more byte must fail and clear the loaded content.
    data.append(IniFile::kMaxFileSize - data.size(), ';');
    IniFile ini;
    EXPECT_TRUE(ini.LoadFromData(data));
    EXPECT_EQ(ini.GetString(QStringLiteral("S"), QStringLiteral("k")), "v");
    data.append(';');
    EXPECT_FALSE(ini.LoadFromData(data));
    EXPECT_FALSE(ini.Error().isEmpty());
    EXPECT_FALSE(ini.HasSection(QStringLiteral("S")));
}

// A write never makes a file the reader refuses: the limit holds for the file as written,
// which is left as it was when the value would take it past 16 MiB.
TEST(IniFileWrite, RefusesAWriteThatWouldTakeTheFilePastTheReadersLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    QByteArray before = "[S]\nk=v\n";
    // 8 bytes of entries, the semicolon run and the 9-byte tail total kMaxFileSize; the run is one
    // comment line ended by the tail's first LF.
    before.append(IniFile::kMaxFileSize - 9 - before.size(), ';');
    before.append("\n[T]\nj=w\n"); // 9 bytes: the file is 16 MiB to the byte
    ASSERT_EQ(before.size(), IniFile::kMaxFileSize);
    // Rewrites the file before each case, since a successful write changes it.
    const auto reset = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(before), before.size());
    };
    const auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        bool written;
    };
    // Replacing v with x keeps the size, while the new key i= with its line break would add bytes
    // past the limit, so it is refused.
    const Case cases[] = {
        {"S", "k", "x", true}, // as long as before
        {"T", "i", "", false}, // a new key, the shortest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.value);
        reset();
        EXPECT_EQ(IniFile::WriteString(path, c.section, c.key, c.value), c.written);
        const QByteArray after = contents();
        // A refused write must leave the file byte for byte as it was.
        if (!c.written) {
            EXPECT_EQ(after, before);
            continue;
        }
        // A written file must still load, so the write never takes it past the limit.
        IniFile ini;
        ASSERT_TRUE(ini.Load(path)) << ini.Error().toStdString();
        EXPECT_EQ(ini.GetString(c.section, c.key), c.value);
    }
}

// A write as the reader sees it: the new bytes are exactly what is expected, every other
// line untouched, and the value reads back as given.
TEST(IniFileWrite, ReplacesAddsOrAppendsAndLeavesTheRestAlone)
{
    struct Case {
        const char* what;
        QByteArray before; // null: no file
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    };
    const QString e = QStringLiteral("\u00E9");
    const Case cases[] = {
        {"first key of the first section, spelling and CR LF kept",
         "; top\r\n[App]\r\n  Url = old \r\nurl=second\r\n[APP]\r\nUrl=repeat\r\n", "app", "URL", "new",
         "; top\r\n[App]\r\n  Url =new\r\nurl=second\r\n[APP]\r\nUrl=repeat\r\n"},
        {"new key after the section's last entry", "[App]\nA=1\n\n; note\n[Other]\nB=2", "App", "C", "3",
         "[App]\nA=1\nC=3\n\n; note\n[Other]\nB=2"},
        {"key in a header-only section", "[App]\n[Other]\n", "App", "K", "v", "[App]\nK=v\n[Other]\n"},
        {"new section at the end of a file without a last line break", "[A]\nx=1", "B", "k", "v",
         "[A]\nx=1\n[B]\nk=v\n"},
        {"a key before any section is not the section's", "k=orphan\n[S]\n", "S", "k", "v",
         "k=orphan\n[S]\nk=v\n"},
        {"missing file", QByteArray(), "S", "k", "v", "[S]\nk=v\n"},
        {"blanks at the ends are kept by quotes", "[S]\n", "S", "k", " a ", "[S]\nk=\" a \"\n"},
        {"a quoted value is quoted again", "[S]\n", "S", "k", "'x'", "[S]\nk=\"'x'\"\n"},
        {"empty value", "[S]\nk=v\n", "S", "k", "", "[S]\nk=\n"},
        {"Windows-1252 stays Windows-1252", "[S]\nk=\xE9\nold=\x81\n", "S", "k", e + e,
         "[S]\nk=\xE9\xE9\nold=\x81\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", e, "\xEF\xBB\xBF[S]\nk=\xC3\xA9\n"},
        {"a byte-order mark inside the file starts no section, so [B] keeps its key",
         "[B]\r\nx=1\r\n\xEF\xBB\xBF[A]\r\nL=old\r\n", "A", "L", "new",
         "[B]\r\nx=1\r\n\xEF\xBB\xBF[A]\r\nL=old\r\n[A]\r\nL=new\r\n"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("case.ini"));
        // Removing the file first lets the missing-file case start without one; a null before,
        // unlike an empty one, means no file is written.
        QFile::remove(path);
        if (!c.before.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.before);
        }
        // Only the first matching key of the first matching section is rewritten, keeping its
        // leading blanks and the text up to =. New keys go after the section's last entry, before
        // blank lines and comments, and a missing file is created. Values with blanks at the ends
        // or enclosing quotes are wrapped in double quotes so they read back unchanged.
        ASSERT_TRUE(IniFile::WriteString(path, c.section, c.key, c.value));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.after);
        IniFile ini;
        ASSERT_TRUE(ini.Load(path));
        // Reading back covers the encodings: Windows-1252 gets one byte per é and UTF-8 with its
        // mark two. A mark inside the file starts no section, so a new [A] is appended at the end.
        EXPECT_EQ(ini.GetString(c.section, c.key), c.value);
    }
}

TEST(IniFileWrite, KeepsUtf16)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.ini"));
    // Both byte orders: the mark and the order are kept, and the appended section uses CR LF like
    // the file's lines.
    for (bool bigEndian : {false, true}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Utf16Bytes(QStringLiteral("[S]\r\nk=old\r\nz=\u65E5\r\n"), bigEndian));
        // Closing before WriteString puts the bytes on disk and lets the same QFile reopen
        // afterward.
        file.close();
        ASSERT_TRUE(
            IniFile::WriteString(path, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("\u00E9")));
        ASSERT_TRUE(
            IniFile::WriteString(path, QStringLiteral("T"), QStringLiteral("n"), QStringLiteral("1")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(),
                  Utf16Bytes(QStringLiteral("[S]\r\nk=\u00E9\r\nz=\u65E5\r\n[T]\r\nn=1\r\n"), bigEndian))
            << bigEndian;
        file.close();
    }
}

// The reader takes a file without a byte-order mark as UTF-8 or Windows-1252 as a whole;
// a write that would flip that choice is refused, since every other line would read anew.
TEST(IniFileWrite, LeavesHowTheFileReadsAsItWas)
{
    struct Case {
        const char* what;
        QByteArray before;
        const char* section;
        QString key;
        QString value;
        QByteArray after; // null: refused
    };
    const QString e = QStringLiteral("\u00E9");
    const QString mojibake = QStringLiteral("\u00C3\u00A9"); // Windows-1252 bytes C3 A9
    const QString lone = QString(QChar(0xD800));
    const Case cases[] = {
        {"the last bytes that are not UTF-8 go, the rest would read as UTF-8", "[S]\nk=\xE9\nold=\xC3\xA9\n",
         "S", "k", "x", QByteArray()},
        {"the value's Windows-1252 bytes would read as UTF-8", "[S]\nk=\xE9\n", "S", "k", mojibake,
         QByteArray()},
        {"the same value beside bytes that keep the file Windows-1252", "[S]\nk=\xE9\n", "S", "n", mojibake,
         "[S]\nk=\xE9\nn=\xC3\xA9\n"},
        {"ASCII alone reads the same either way", "[S]\nk=\xE9\nn=1\n", "S", "k", "x", "[S]\nk=x\nn=1\n"},
        {"UTF-8 with its mark stays UTF-8 when its last bad bytes go",
         "\xEF\xBB\xBF[S]\nk=\xE9\nold=\xC3\xA9\n", "S", "k", "x", "\xEF\xBB\xBF[S]\nk=x\nold=\xC3\xA9\n"},
        {"UTF-8 stays UTF-8", "[S]\nk=v\nold=\xC3\xA9\n", "S", "k", e, "[S]\nk=\xC3\xA9\nold=\xC3\xA9\n"},
        {"a lone surrogate has no UTF-8 form", "[S]\nold=\xC3\xA9\n", "S", "k", lone, QByteArray()},
        {"nor a Windows-1252 one", "[S]\nold=\xE9\n", "S", "k", lone, QByteArray()},
        {"UTF-16 holds it", Utf16Bytes(QStringLiteral("[S]\r\nk=v\r\n"), false), "S", "k", lone,
         Utf16Bytes(QStringLiteral("[S]\r\nk=") + lone + QStringLiteral("\r\n"), false)},
        {"the key keeps its bytes", "\xEF\xBB\xBF[S]\nk\xFF=old\n", "S", QStringLiteral("k\uFFFD"), "new",
         "\xEF\xBB\xBF[S]\nk\xFF=new\n"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("coding.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.before);
        }
        // Without a mark, a write is refused when the file would switch between UTF-8 and
        // Windows-1252. Replacing the only non-UTF-8 byte E9, by x or by a value whose bytes are
        // C3 A9, would make old read differently. Keeping E9 elsewhere, or leaving only ASCII,
        // keeps the reading. A lone surrogate has no form in either encoding but fits UTF-16, and
        // the key written as k with U+FFFD matches the k FF line, which keeps its bytes.
        EXPECT_EQ(IniFile::WriteString(path, c.section, c.key, c.value), !c.after.isNull());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        EXPECT_EQ(now, c.after.isNull() ? c.before : c.after);
        // Every entry except the written one must read the same before and after; the key compare
        // ignores case as the reader's names do.
        const IniFile old = Loaded(c.before);
        const IniFile written = Loaded(now);
        for (const QString& section : old.SectionNames()) {
            for (const QString& key : old.KeyNames(section)) {
                if (section != c.section || key.compare(c.key, Qt::CaseInsensitive) != 0)
                    EXPECT_EQ(written.GetString(section, key), old.GetString(section, key))
                        << key.toStdString();
            }
        }
        if (!c.after.isNull())
            EXPECT_EQ(written.GetString(c.section, c.key), c.value);
    }
}

TEST(IniFileWrite, RefusesWhatWouldChangeOtherEntries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.ini"));
    const QByteArray before = "[S]\nk=\xE9\n"; // Windows-1252
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    struct Case {
        const char* section;
        const char* key;
        QString value;
    };
    // Each refused name or value would add or hide lines or not read back: line breaks start new
    // lines, [ and ] change headers, = in a key moves the split, ; makes a comment, empty names
    // are never found, the reader trims blanks from names, and the character has no Windows-1252
    // byte.
    const Case refused[] = {
        {"S", "k", "a\nextra=1"},
        {"S", "k", "a\rb"},
        {"S]", "k", "v"},
        {"S\n[T", "k", "v"},
        {"S", "k=j", "v"},
        {"S", "[T]", "v"},
        {"S", ";k", "v"},
        {"", "k", "v"},
        {"S", "", "v"},
        {" S", "k", "v"},
        {"S", "k ", "v"},
        // Windows-1252 has no such character.
        {"S", "k", QStringLiteral("\u65E5")},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(IniFile::WriteString(path, c.section, c.key, c.value)) << c.section << "/" << c.key;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After every refusal the file is still byte for byte as it started.
    EXPECT_EQ(file.readAll(), before);
    // No folder to write in.
    EXPECT_FALSE(IniFile::WriteString(dir.filePath(QStringLiteral("none/x.ini")), "S", "k", "v"));
}

} // namespace
