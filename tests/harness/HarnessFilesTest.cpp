// The harness's file rules without a window: the test-log line parser with the real
// device table, the check ids, the list file, the screen pictures and their comparison,
// the answers.
#include "HarnessFixture.h"
#include "RZDevice.h"
#include "ResultFileShape.h"
#include "ShellTestSupport.h"
#include "mainframe/TestHarnessFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>
#include <vector>

namespace TestHarness {

// Lets gtest print a clash kind by name in failure messages. The names are indexed by the
// enumerator's value, so they must stay in the enumeration's order.
void PrintTo(BatchClash::Kind kind, std::ostream* out)
{
    static const char* const kNames[] = {"None", "TestLog", "ExpectedFile", "ListFile", "EarlierResults"};
    *out << kNames[int(kind)];
}

// The same for a clash's result-file state, again indexed by the enumerator's value.
void PrintTo(BatchClash::ResultFile resultFile, std::ostream* out)
{
    static const char* const kNames[] = {"Free", "Earlier", "Input"};
    *out << kNames[int(resultFile)];
}

} // namespace TestHarness

namespace {

using namespace TestHarness;
using harness::HardLink;
using harness::Links;

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// alike.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens, truncated, and every byte is written.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Reads four bytes at offset as a little-endian number. The loop starts at the highest byte and
// shifts each lower one in, so the bytes 01 00 04 00 give 0x00040001.
uint32_t Le32(const QByteArray& bytes, int offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[offset + i]);
    return value;
}

// A raw screen with the given dots dark.
QByteArray RawScreen(std::initializer_list<std::pair<int, int>> dots)
{
    QByteArray image(kLcdImageSize, '\0');
    // Each byte holds eight dots of one row, the leftmost in the top bit, and consecutive bytes
    // run down a column of 64 rows. For example, dot (9, 0) sets bit 0x40 of byte 64.
    for (const auto& [x, y] : dots)
        image[(x / 8) * 64 + y] = char(uint8_t(image[(x / 8) * 64 + y]) | (0x80 >> (x % 8)));
    return image;
}

// ---------------------------------------------------------------- test-log lines

// The parser on the Lumbra device that the program loads.
class HarnessLineTest : public shell::ShellTest {
protected:
    // Wraps the loaded device's KeyNameToCode as the parser's lookup, so the cases use the
    // program's own key table.
    KeyNameToCodeFn Lookup()
    {
        CRZDevice* device = MakeFrame().GetDevice();
        return [device](const char* name, uint8_t* code) { return device->KeyNameToCode(name, code); };
    }
};

TEST_F(HarnessLineTest, ImportsKeysAndCheckIdsAndSkipsTheRest)
{
    const KeyNameToCodeFn lookup = Lookup();
    struct Case {
        QByteArray line;
        bool accepted;
        uint8_t code;
        int32_t flags;
        QString text;
    };
    // A capture keeps at most four characters of its id and wraps them in the marks, so
    // Cap.Ans.00031 gives [0003]. A leading BOM and a trailing CR or LF are dropped, but a leading
    // blank, a comment, an unknown name or a bare Cap refuses the line. The -1 given for refused
    // lines is never compared.
    const Case cases[] = {
        {"[1]", true, 0x73, 0, ""},
        {"[AC/ON]\n", true, 0x11, 1, ""},
        {"[Cap.Screen.0003]", true, 0x6C, 0x1000001, "[0003]"},
        {"[Cap.Ans.00031]\r\n", true, 0x7C, 0x1000000, "[0003]"},
        // Without a further "." the id is the key's own name after its dot.
        {"[Cap.Ans]", true, 0x7C, 0x1000000, "[Ans]"},
        {"[Cap.Ans.7]", true, 0x7C, 0x1000000, "[7]"},
        // Code page 932 key tops: the multiplication sign.
        {"[\x81\x7E]", true, 0x44, 0, ""},
        {"\xEF\xBB\xBF[EXE]\r\n", true, 0x32, 0, ""},
        {"[(-)]", true, 0x42, 0, ""},
        {"[EXIT]", true, 0x48, 0, ""},
        {"[]", false, 0, -1, ""},
        {"[]1]", false, 0, -1, ""},
        {"1]", false, 0, -1, ""},
        {" [1]", false, 0, -1, ""},
        {"; [1] comment", false, 0, -1, ""},
        {"", false, 0, -1, ""},
        {"[1", false, 0, -1, ""},
        {"[PAUSE]", false, 0, -1, ""},
        {"[zzz]", false, 0, -1, ""},
        {"[Cap]", false, 0, -1, ""},
    };
    // Every line is parsed with the default marks '[' and ']'; flags and text are checked only for
    // accepted lines.
    for (const Case& c : cases) {
        const TestLogLine line = ParseTestLogLine(c.line, u'[', u']', lookup);
        EXPECT_EQ(line.accepted, c.accepted) << c.line.toStdString();
        if (!c.accepted)
            continue;
        EXPECT_EQ(line.keyCode, c.code) << c.line.toStdString();
        EXPECT_EQ(line.flags, c.flags) << c.line.toStdString();
        EXPECT_EQ(line.text, c.text) << c.line.toStdString();
    }
}

TEST_F(HarnessLineTest, OtherMarksFromTheSettings)
{
    const KeyNameToCodeFn lookup = Lookup();
    // Marks taken from the settings replace the brackets both in parsing and in the id text, so a
    // line in the default brackets is then refused.
    EXPECT_EQ(ParseTestLogLine("<Cap.Ans.12>", u'<', u'>', lookup).text, "<12>");
    EXPECT_FALSE(ParseTestLogLine("[1]", u'<', u'>', lookup).accepted);
    // A two-byte mark of code page 932.
    EXPECT_EQ(ParseTestLogLine("\x81\x79"
                               "Cap.Ans.1\x81\x7A",
                               u'【', u'】', lookup)
                  .text,
              "【1】");
    // An empty setting falls back to the default mark, and a longer one gives its first character.
    EXPECT_EQ(KeyNameMark(QString(), u'['), u'[');
    EXPECT_EQ(KeyNameMark(QStringLiteral("{{"), u'['), u'{');
}

// ---------------------------------------------------------------- check ids

TEST(HarnessCheckIdTest, ReadsUpToTheSuffixAndRefusesWhatCannotNameAFile)
{
    struct Case {
        QString line;
        CheckIdRead read;
        QString id;
    };
    // The id runs from the open mark to the close mark, the line's end or four characters,
    // whichever comes first. A separator, a second open mark, a tab or a NUL inside it refuses the
    // line. With 254 blanks, the 255-character window ends on the open mark, so there is no id.
    // With 253 blanks the window also holds 1, which is all that is read.
    const Case cases[] = {
        {"Q[0001]", CheckIdRead::Found, "0001"},
        {"Q[12]", CheckIdRead::Found, "12"},
        {"Q[7]  note [8]", CheckIdRead::Found, "7"},
        {"Q[123456]", CheckIdRead::Found, "1234"},
        {"Q[12", CheckIdRead::Found, "12"},
        {"Q0001", CheckIdRead::NoId, ""},
        {"Q[]", CheckIdRead::NoId, ""},
        {"", CheckIdRead::NoId, ""},
        {"Q[a/b]", CheckIdRead::Refused, ""},
        {"Q[..\\x]", CheckIdRead::Refused, ""},
        {"Q[[12]", CheckIdRead::Refused, ""},
        {QStringLiteral("Q[1\t2]"), CheckIdRead::Refused, ""},
        {QString("Q[1") + QChar(0) + "2]", CheckIdRead::Refused, ""},
        // Only the line's first 255 characters are read.
        {QString(254, u' ') + "[1234]", CheckIdRead::NoId, ""},
        {QString(253, u' ') + "[1234]", CheckIdRead::Found, "1"},
    };
    for (const Case& c : cases) {
        // Starting from stale shows the id is always written: it is cleared when nothing is found
        // or the id is refused.
        QString id = QStringLiteral("stale");
        EXPECT_EQ(ReadCheckIdFromLine(c.line, u'[', u']', &id), c.read) << c.line.toStdString();
        EXPECT_EQ(id, c.id) << c.line.toStdString();
    }
}

// ---------------------------------------------------------------- names and list

TEST(HarnessListTest, FileNamesShareTheLogsBase)
{
    // The base drops only the last extension, so calc.v2.log keeps its .v2. Every other name is
    // the base plus a suffix, and a raw dump's counter is padded to ten digits, so 12 becomes
    // 0000000012.
    const QString base = HarnessBase(QStringLiteral("/t/sub/calc.v2.log"));
    EXPECT_EQ(base, "/t/sub/calc.v2");
    EXPECT_EQ(ResultPath(base), "/t/sub/calc.v2.txt");
    EXPECT_EQ(ReplayAnswersPath(base), "/t/sub/calc.v2_replay.ans");
    EXPECT_EQ(ExpectedScreenPath(base, "0002"), "/t/sub/calc.v2_0002.bmp");
    EXPECT_EQ(ReplayScreenPath(base, "0002"), "/t/sub/calc.v2_replay_0002.bmp");
    EXPECT_EQ(DiffScreenPath(base, "0002"), "/t/sub/calc.v2_error_0002.bmp");
    EXPECT_EQ(RawScreenPath(base, 12), "/t/sub/calc.v2_LCDrawData_0000000012.bin");
    // Without a folder the names stay relative, never below the root.
    EXPECT_EQ(HarnessBase(QStringLiteral("calc.log")), "./calc");
    // An empty log path gives an empty base, so the name is the bare suffix.
    EXPECT_EQ(ReplayAnswersPath(HarnessBase(QString())), "_replay.ans");
}

TEST(HarnessListTest, EntriesAreTakenFromTheListsFolder)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("runs/all.lst");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("runs")));
    // A BOM, empty lines and lines of blanks are dropped. Relative names resolve against the
    // list's folder and absolute ones stay as they are. runs/:x/../../five.log is cleaned up to
    // the temporary folder's five.log.
    ASSERT_TRUE(WriteAll(list, "\xEF\xBB\xBF"
                               "one.log\r\n"
                               "\r\n"
                               "   \n"
                               "sub/two.log\n"
                               "/abs/three.log\n"
                               ":four.log\n"
                               ":x/../../five.log"));
    // readable tells a missing list from an empty one: both give no entries, but only the missing
    // one clears the flag.
    bool readable = false;
    // A leading colon is part of a name here, never one of Qt's resources.
    EXPECT_EQ(ReadListFile(list, &readable),
              (QStringList{dir.filePath("runs/one.log"), dir.filePath("runs/sub/two.log"), "/abs/three.log",
                           dir.filePath("runs/:four.log"), dir.filePath("five.log")}));
    EXPECT_TRUE(readable);

    ASSERT_TRUE(WriteAll(list, "\r\n\n"));
    EXPECT_TRUE(ReadListFile(list, &readable).isEmpty());
    EXPECT_TRUE(readable);
    EXPECT_TRUE(ReadListFile(dir.filePath("missing.lst"), &readable).isEmpty());
    EXPECT_FALSE(readable);
}

// A log's files never land on a file its batch reads nor on an earlier log's files. The
// result file comes first where the batch reads it, as no line can be written then.
TEST(HarnessListTest, ALogWhoseFilesWouldOverwriteAFileOfItsBatchIsNamed)
{
    using Kind = BatchClash::Kind;
    using Result = BatchClash::ResultFile;
    // Each case asks about the log at index within its batch. resultFile is compared only when a
    // clash is expected, and ignoresCase is the answer the folder probe gives for every folder.
    struct Case {
        const char* what;
        QStringList batch;
        qsizetype index;
        Kind kind;
        QString file;
        Result resultFile = Result::Free;
        QString list = {};
        bool ignoresCase = false;
    };
    // x_replay_abcd.log's expected screens start with x_replay_abcd_, which x.log could write only
    // with an id of abcd_ or more, past the four characters an id keeps, so there is no clash. A
    // log that is repeated, or that shares its base with another, clashes only from its second
    // appearance, as EarlierResults naming the earlier log.
    const Case cases[] = {
        // Test logs.
        {"its own result file", {"/t/calc.txt"}, 0, Kind::TestLog, "/t/calc.txt", Result::Input},
        {"a neighbour's name", {"/t/a.log", "/t/a.txt"}, 0, Kind::TestLog, "/t/a.txt", Result::Input},
        {"another spelling of the path",
         {"/t/a.log", "/t/sub/../a.txt"},
         0,
         Kind::TestLog,
         "/t/sub/../a.txt",
         Result::Input},
        {"received answers", {"/t/c.log", "/t/c_replay.ans"}, 0, Kind::TestLog, "/t/c_replay.ans"},
        {"received screen", {"/t/c.log", "/t/c_replay_0001.bmp"}, 0, Kind::TestLog, "/t/c_replay_0001.bmp"},
        {"difference picture", {"/t/c.log", "/t/c_error_ab.bmp"}, 0, Kind::TestLog, "/t/c_error_ab.bmp"},
        {"raw dump",
         {"/t/c.log", "/t/c_LCDrawData_0000000003.bin"},
         0,
         Kind::TestLog,
         "/t/c_LCDrawData_0000000003.bin"},
        {"the result file before another",
         {"/t/c.log", "/t/c_replay.ans", "/t/c.txt"},
         0,
         Kind::TestLog,
         "/t/c.txt",
         Result::Input},
        // Expected answers and screens of another log, before it in the list or after.
        {"received answers on a later log's",
         {"/t/x.log", "/t/x_replay.log"},
         0,
         Kind::ExpectedFile,
         "/t/x_replay.ans"},
        {"received answers on an earlier log's",
         {"/t/x_replay.log", "/t/x.log"},
         1,
         Kind::ExpectedFile,
         "/t/x_replay.ans"},
        {"difference pictures on expected screens",
         {"/t/x.log", "/t/x_error.log"},
         0,
         Kind::ExpectedFile,
         "/t/x_error_*.bmp"},
        // x.log's screen of id "a_01" is x_replay_a.log's expected screen of id "01".
        {"a screen whose id reaches into another log's name",
         {"/t/x.log", "/t/x_replay_a.log"},
         0,
         Kind::ExpectedFile,
         "/t/x_replay_a_*.bmp"},
        {"a name too long for an id to reach", {"/t/x.log", "/t/x_replay_abcd.log"}, 0, Kind::None, ""},
        // The list itself.
        {"the list as the result file",
         {"/t/a.log"},
         0,
         Kind::ListFile,
         "/t/a.txt",
         Result::Input,
         "/t/a.txt"},
        {"the list as received answers",
         {"/t/a.log"},
         0,
         Kind::ListFile,
         "/t/a_replay.ans",
         Result::Free,
         "/t/a_replay.ans"},
        {"a list of its own name", {"/t/a.log"}, 0, Kind::None, "", Result::Free, "/t/a.lst"},
        // Letter case counts only where the folder tells it apart.
        {"other letter case, folder ignores case",
         {"/t/x.log", "/t/X_Replay.LOG"},
         0,
         Kind::ExpectedFile,
         "/t/X_Replay.ans",
         Result::Free,
         "",
         true},
        {"other letter case, folder tells it apart", {"/t/x.log", "/t/X_Replay.LOG"}, 0, Kind::None, ""},
        {"a test log in other case",
         {"/t/a.log", "/t/A.TXT"},
         0,
         Kind::TestLog,
         "/t/A.TXT",
         Result::Input,
         "",
         true},
        // The same log again, or one of the same base: its files are an earlier log's.
        {"the same log twice, first", {"/t/x.log", "/t/x.log"}, 0, Kind::None, ""},
        {"the same log twice, again",
         {"/t/x.log", "/t/y.log", "/t/x.log"},
         2,
         Kind::EarlierResults,
         "/t/x.log",
         Result::Earlier},
        {"another extension of the same name",
         {"/t/x.log", "/t/x.old"},
         1,
         Kind::EarlierResults,
         "/t/x.log",
         Result::Earlier},
        {"the same log in other case",
         {"/t/x.log", "/t/X.log"},
         1,
         Kind::EarlierResults,
         "/t/x.log",
         Result::Earlier,
         "",
         true},
        // Read, never written; or names no check of this log can give.
        {"its own expected files", {"/t/c.log", "/t/c.ans", "/t/c_0001.bmp"}, 0, Kind::None, ""},
        {"an id too long", {"/t/c.log", "/t/c_replay_12345.bmp"}, 0, Kind::None, ""},
        {"a dump without its digits", {"/t/c.log", "/t/c_LCDrawData_1.bin"}, 0, Kind::None, ""},
        {"another folder", {"/t/a.log", "/u/a.txt", "/u/a_replay.log"}, 0, Kind::None, ""},
        {"a later log's files", {"/t/x.log", "/t/x.log"}, 0, Kind::None, ""},
    };
    for (const Case& c : cases) {
        std::vector<QString> asked;
        // Records each folder BatchGuard asks about, so the check below can require one question
        // per folder.
        const auto ignoresCase = [&](const QString& folder) {
            asked.push_back(folder);
            return c.ignoresCase;
        };
        const BatchClash clash = BatchGuard(c.batch, c.list, ignoresCase).Clash(c.index);
        EXPECT_EQ(clash.kind, c.kind) << c.what;
        EXPECT_EQ(clash.file, c.file) << c.what;
        if (c.kind != Kind::None)
            EXPECT_EQ(clash.resultFile, c.resultFile) << c.what;
        // A folder asked about twice makes the list of questions longer than its set of distinct
        // folders.
        EXPECT_EQ(std::set<QString>(asked.begin(), asked.end()).size(), asked.size())
            << c.what << ": once a folder";
    }
}

// Folders are compared by their real paths, and a folder on an ordinary file system
// tells letter case apart.
TEST(HarnessListTest, FoldersCompareByTheirRealPathsAndTheirOwnCaseRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath("real");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, dir.filePath("link")));
    ASSERT_TRUE(WriteAll(real + "/x_replay.log", "[1]\n"));
    // The log named through the link and x_replay.log share one real folder, so x.log's received
    // answers would overwrite x_replay.log's expected answers. The clash names that file by its
    // real path.
    const QStringList batch = {dir.filePath("link/x.log"), real + "/x_replay.log"};
    const BatchClash clash = BatchGuard(batch, {}).Clash(0);
    EXPECT_EQ(clash.kind, BatchClash::Kind::ExpectedFile);
    EXPECT_EQ(clash.file, real + "/x_replay.ans");

    // The temporary folder's file system tells case apart. A folder that does not exist is also
    // reported as telling case apart.
    EXPECT_FALSE(FolderIgnoresCase(real));
    ASSERT_TRUE(WriteAll(real + "/X_REPLAY.LOG", "[2]\n"));
    EXPECT_FALSE(FolderIgnoresCase(real)) << "both spellings are files of their own";
    EXPECT_FALSE(FolderIgnoresCase(dir.filePath("missing")));
}

// What the batch reads through symbolic links counts where the links lead, through every
// link of a chain, a dangling one too, and a relative link counts from the folder it
// stands in. A link standing where a log writes is replaced by the log's own file, so it
// clashes with nothing.
TEST(HarnessListTest, LinksAmongTheFilesTheBatchReadsAreFollowed)
{
    using Kind = BatchClash::Kind;
    using Result = BatchClash::ResultFile;
    struct Case {
        const char* what;
        // Makes the files in the folder; names relative to it.
        std::function<bool(const QDir& dir)> make;
        QStringList batch;
        QString list;
        Kind kind;
        QString file;
        Result resultFile = Result::Free;
    };
    // The link's name spelled out: QDir takes a name starting with ':' for a resource.
    const auto link = [](const QDir& dir, const QString& target, const QString& name) {
        // symlink stores the target exactly as given, so a relative target resolves from the
        // link's own folder, which the cases rely on. It returns 0 on success.
        return ::symlink(QFile::encodeName(target).constData(),
                         QFile::encodeName(dir.path() + QLatin1Char('/') + name).constData()) == 0;
    };
    // Every written file holds one byte; only its name and existence matter.
    const auto write = [](const QDir& dir, const QString& name) { return WriteAll(dir.filePath(name), "x"); };
    // Clash(0) always asks about the first log, a.log or real/a.log, against the files the rest of
    // the batch and the list read.
    const Case cases[] = {
        {"expected answers onto received answers",
         [&](const QDir& d) { return write(d, "a_replay.ans") && link(d, "a_replay.ans", "b.ans"); },
         {"a.log", "b.log"},
         {},
         Kind::ExpectedFile,
         "b.ans"},
        {"a dangling link",
         [&](const QDir& d) { return link(d, "a_replay.ans", "b.ans"); },
         {"a.log", "b.log"},
         {},
         Kind::ExpectedFile,
         "b.ans"},
        {"a test log onto a result file",
         [&](const QDir& d) { return link(d, "a.txt", "c.log"); },
         {"a.log", "c.log"},
         {},
         Kind::TestLog,
         "c.log",
         Result::Input},
        {"a chain whose middle a log writes",
         [&](const QDir& d) {
             return write(d, "plain") && link(d, "plain", "a_replay.ans") && link(d, "a_replay.ans", "b.ans");
         },
         {"a.log", "b.log"},
         {},
         Kind::ExpectedFile,
         "b.ans"},
        {"a chain ending on a difference picture",
         [&](const QDir& d) { return link(d, "a_error_7.bmp", "hop") && link(d, "hop", "b.ans"); },
         {"a.log", "b.log"},
         {},
         Kind::ExpectedFile,
         "b.ans"},
        {"a relative target starting with a colon",
         [&](const QDir& d) { return link(d, ":hop", "b.ans") && link(d, "a_replay.ans", ":hop"); },
         {"a.log", "b.log"},
         {},
         Kind::ExpectedFile,
         "b.ans"},
        {"an expected screen onto a received one",
         [&](const QDir& d) { return link(d, "a_replay_0001.bmp", "b_0001.bmp"); },
         {"a.log", "b.log"},
         {},
         Kind::ExpectedFile,
         "b_0001.bmp"},
        {"the list onto a result file",
         [&](const QDir& d) { return link(d, "a.txt", "all.lst"); },
         {"a.log"},
         "all.lst",
         Kind::ListFile,
         "all.lst",
         Result::Input},
        // From sub, "../a_replay.ans" is real/a_replay.ans; spelled from the linked name
        // it would read as the folder's own a_replay.ans.
        {"a relative link in a linked folder",
         [&](const QDir& d) {
             // real/sub/b.ans points at ../a_replay.ans, which from real/sub is real/a_replay.ans,
             // the received answers of real/a.log. linked/b.log reads that file through the linked
             // folder.
             return d.mkpath("real/sub") && link(d, "real/sub", "linked") &&
                    link(d, "../a_replay.ans", "real/sub/b.ans");
         },
         {"real/a.log", "linked/b.log"},
         {},
         Kind::ExpectedFile,
         "linked/b.ans"},
        {"a relative link spelled the other way",
         [&](const QDir& d) {
             // Here the first log is the top folder's own a.log, whose received answers are not
             // where the link leads, so nothing clashes.
             return d.mkpath("real/sub") && link(d, "real/sub", "linked") &&
                    link(d, "../a_replay.ans", "real/sub/b.ans");
         },
         {"a.log", "linked/b.log"},
         {},
         Kind::None,
         ""},
        // The system follows "linked" before it climbs: real/a_replay.ans.
        {"a relative target climbing out of a linked folder",
         [&](const QDir& d) {
             return d.mkpath("real/sub") && link(d, "real/sub", "linked") &&
                    link(d, "linked/../a_replay.ans", "b.ans");
         },
         {"real/a.log", "b.log"},
         {},
         Kind::ExpectedFile,
         "b.ans"},
        {"links where a log writes",
         [&](const QDir& d) {
             // Links stand at a.log's result file, received answers and a received screen,
             // pointing at b's files. a.log replaces these names rather than writing through them,
             // so b's files are untouched and nothing clashes.
             return write(d, "b.log") && write(d, "b.ans") && link(d, "b.ans", "a_replay.ans") &&
                    link(d, "b.log", "a.txt") && link(d, "b_1.bmp", "a_replay_1.bmp");
         },
         {"a.log", "b.log"},
         {},
         Kind::None,
         ""},
        {"hard links where a log writes",
         [&](const QDir& d) {
             // The same with hard links: a.log's names share b's files, yet writing replaces the
             // name, so again nothing clashes.
             return write(d, "b.log") && write(d, "b.ans") &&
                    HardLink(d.filePath("b.ans"), d.filePath("a_replay.ans")) &&
                    HardLink(d.filePath("b.log"), d.filePath("a.txt"));
         },
         {"a.log", "b.log"},
         {},
         Kind::None,
         ""},
    };
    // Each case gets a fresh temporary folder, so links from one case never reach another. Batch
    // and list names are made absolute inside it.
    for (const Case& c : cases) {
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        const QDir dir(temp.path());
        ASSERT_TRUE(c.make(dir)) << c.what;
        QStringList batch;
        for (const QString& log : c.batch)
            batch.append(dir.filePath(log));
        const BatchClash clash =
            BatchGuard(batch, c.list.isEmpty() ? QString() : dir.filePath(c.list)).Clash(0);
        EXPECT_EQ(clash.kind, c.kind) << c.what;
        EXPECT_EQ(clash.file, c.file.isEmpty() ? QString() : dir.filePath(c.file)) << c.what;
        if (c.kind != Kind::None)
            EXPECT_EQ(clash.resultFile, c.resultFile) << c.what;
    }
}

// A test's files are its own: a link at their name is replaced, never written through, and
// an append goes only into a file the harness made. A name holding NUL is no name.
TEST(HarnessWriteTest, ALinkIsReplacedNeverWrittenThrough)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir dir(temp.path());
    const QString kept = dir.filePath("kept");
    ASSERT_TRUE(WriteAll(kept, "kept"));
    struct Case {
        const char* what;
        std::function<bool(const QString& name)> make;
        // A file of its own stands at the name: appending goes only into one.
        bool own;
    };
    // own is true only where an ordinary file of a single link stands at the name. Symbolic links,
    // a hard link to kept and dangling links are all refused by the first append.
    const Case cases[] = {
        {"nothing there", [](const QString&) { return true; }, false},
        {"a file of its own", [](const QString& name) { return WriteAll(name, "old"); }, true},
        {"a symbolic link", [&](const QString& name) { return QFile::link(kept, name); }, false},
        {"a hard link", [&](const QString& name) { return HardLink(kept, name); }, false},
        {"a dangling link", [&](const QString& name) { return QFile::link(dir.filePath("nowhere"), name); },
         false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString name = dir.filePath(QStringLiteral("out%1").arg(index++));
        ASSERT_TRUE(c.make(name)) << c.what;
        // Before WriteNewFile, the append opens only a file of its own. After it, every name holds
        // a new plain file, so the append lands and the content is new+.
        EXPECT_EQ(AppendToOwnFile(name, "+"), c.own ? AppendResult::Appended : AppendResult::NotOpened)
            << c.what;
        EXPECT_TRUE(WriteNewFile(name, "new")) << c.what;
        EXPECT_EQ(AppendToOwnFile(name, "+"), AppendResult::Appended) << c.what;
        EXPECT_EQ(ReadAll(name), "new+") << c.what;
        // The name is a plain file with one link, kept still holds kept, and the dangling link's
        // target was never created, so nothing was written through a link.
        EXPECT_FALSE(QFileInfo(name).isSymLink()) << c.what;
        EXPECT_EQ(Links(name), 1u) << c.what;
        EXPECT_EQ(ReadAll(kept), "kept") << c.what;
        EXPECT_FALSE(QFile::exists(dir.filePath("nowhere"))) << c.what;
        // RemoveName leaves no link at the name, so nothing stays behind for the folder check
        // below.
        ASSERT_TRUE(RemoveName(name)) << c.what;
        EXPECT_EQ(Links(name), 0u) << c.what;
    }
    // The hard-link case gave kept a second name, and removing that name brought kept back to one
    // link.
    EXPECT_EQ(Links(kept), 1u) << "every hard link went";
    EXPECT_FALSE(WriteNewFile(dir.filePath("missing/out"), "new")) << "no folder to write into";
    // After every case only kept remains in the folder.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"kept"})
        << "no file was left behind";

    // "kept\0.txt" would be "kept" to the system.
    const QString nul = kept + QChar(0) + QStringLiteral(".txt");
    EXPECT_FALSE(NamesAFile(nul));
    EXPECT_FALSE(WriteNewFile(nul, "new"));
    EXPECT_EQ(AppendToOwnFile(nul, "+"), AppendResult::NotOpened);
    EXPECT_FALSE(RemoveName(nul));
    EXPECT_EQ(ReadAll(kept), "kept");
}

// ---------------------------------------------------------------- pictures

TEST(HarnessPictureTest, ScreenPictureHasTheFixedHeaderAndBottomUpRows)
{
    // The file is the 62-byte header followed by 128 by 64 one-bit pixels, 1024 bytes, which makes
    // 1086. Rows are stored bottom-up, so row 0 starts at 62 + 63 * 16 = 1070, and dot 9 is bit
    // 0x40 of the next byte, 1071.
    const QByteArray bmp = LcdImageToBmp(RawScreen({{9, 0}}));
    ASSERT_EQ(bmp.size(), 1086);
    // Type, size, reserved, pixel offset; header size, 128 x 64, one plane, one bit, no
    // compression, image size, resolutions, two colours, white and black.
    const QByteArray header = "424d3e04000000000000"
                              "3e000000"
                              "28000000"
                              "80000000"
                              "40000000"
                              "0100"
                              "0100"
                              "00000000"
                              "00040000"
                              "c40e0000"
                              "c40e0000"
                              "02000000"
                              "02000000"
                              "ffffff00"
                              "00000000";
    EXPECT_EQ(bmp.first(62).toHex(), header);
    // Dot (9, 0): the top row is the file's last, its second byte.
    for (int i = 62; i < bmp.size(); ++i)
        EXPECT_EQ(uint8_t(bmp[i]), i == 1071 ? 0x40 : 0) << i;
    // The bottom-left dot is the first pixel byte's top bit.
    EXPECT_EQ(uint8_t(LcdImageToBmp(RawScreen({{0, 63}}))[62]), 0x80);
}

TEST(HarnessPictureTest, DifferencePictureColoursEachCombination)
{
    // Dots 0 to 3 of the bottom row: both dark, only expected, only received, neither.
    const QByteArray expected = LcdImageToBmp(RawScreen({{0, 63}, {1, 63}}));
    const QByteArray received = LcdImageToBmp(RawScreen({{0, 63}, {2, 63}}));
    const QByteArray diff = MakeDiffBmp(expected, received);
    // A 14-byte and a 40-byte header, a palette of 16 four-byte entries, then 128 by 64 four-bit
    // pixels: 118 + 4096 = 4214 bytes.
    ASSERT_EQ(diff.size(), 4214);
    EXPECT_EQ(diff.first(2), "BM");
    const std::pair<int, uint32_t> fields[] = {{2, 4214}, {6, 0},   {10, 118}, {14, 40},
                                               {18, 128}, {22, 64}, {30, 0},   {34, 4096},
                                               {38, 0},   {42, 0},  {46, 16},  {50, 0}};
    for (const auto& [offset, value] : fields)
        EXPECT_EQ(Le32(diff, offset), value) << offset;
    EXPECT_EQ(Le32(diff, 26), 0x00040001u); // one plane, four bits
    EXPECT_EQ(diff.mid(54, 64).toHex(),
              QByteArray("00000000800080008080000080808000c0c0c0000000ff0000ff000000ffff00"
                         "ff000000ff00ff00ffff0000ffffff000afaaaaaaaaaaaaaaaaaaaafaaaaaa0a"));
    // Two pixels share a byte, with the left one in the high half. Byte 118 holds dots 0 and 1 as
    // colours 0 and 5, byte 119 holds dots 2 and 3 as 8 and 11, and every later pair of light dots
    // is 0xBB.
    EXPECT_EQ(uint8_t(diff[118]), 0x05);
    EXPECT_EQ(uint8_t(diff[119]), 0x8B);
    for (int i = 120; i < diff.size(); ++i)
        ASSERT_EQ(uint8_t(diff[i]), 0xBB) << i;
}

TEST(HarnessPictureTest, ShortFilesCountTheirMissingBytesAsLight)
{
    const QByteArray full = LcdImageToBmp(RawScreen({{0, 63}}));
    // Cut to 100 bytes, the expected file still holds the first pixel byte at 62. So dot 0 is dark
    // in both (0) and dot 1 is dark in neither (B).
    const QByteArray diff = MakeDiffBmp(full.first(100), full);
    ASSERT_EQ(diff.size(), 4214);
    // The first pixel byte is there in both; past the short file's end all is light.
    EXPECT_EQ(uint8_t(diff[118]), 0x0B);
    // All pixel bytes are dark, against no expected file at all, so every dot is received only and
    // shows as colour 8 in both halves.
    const QByteArray dark(kScreenBmpSize, char(0xFF));
    const QByteArray fromNothing = MakeDiffBmp(QByteArray(), dark);
    for (int i = 118; i < fromNothing.size(); ++i)
        ASSERT_EQ(uint8_t(fromNothing[i]), 0x88) << i;
}

// ---------------------------------------------------------------- comparison

TEST(HarnessCompareTest, AnswersByTheFirstDifferenceOrTheLengths)
{
    QTemporaryDir dir;
    const QString expected = dir.filePath("e.bmp");
    const QString received = dir.filePath("r.bmp");
    const QString diff = dir.filePath("d.bmp");
    const QByteArray screen = LcdImageToBmp(RawScreen({{5, 5}}));
    QByteArray oneDot = screen;
    // Offset 62 + 5 * 16 begins the file's sixth row, which is screen row 58, with no dot in
    // screen. 0x01 darkens dot 7 there.
    oneDot[62 + 5 * 16] = char(0x01); // a dot only the received picture has

    struct Case {
        const char* name;
        QByteArray expected; // null: no file
        QByteArray received;
        CompareResult result;
    };
    const Case cases[] = {
        {"equal", screen, screen, CompareEqual},
        {"one dot", screen, oneDot, CompareDiffer},
        {"received longer", screen, screen + "x", CompareLength},
        {"received shorter", screen, screen.first(100), CompareLength},
        {"no expected file", QByteArray(), screen, CompareMissing},
        {"empty expected file", QByteArray(""), screen, CompareLength},
    };
    QByteArray picture;
    for (const Case& c : cases) {
        QFile::remove(expected);
        QFile::remove(diff);
        // A null expected array writes no file at all. An empty but non-null array writes an empty
        // file, which compares by length, not as missing.
        if (!c.expected.isNull())
            ASSERT_TRUE(WriteAll(expected, c.expected));
        ASSERT_TRUE(WriteAll(received, c.received));
        EXPECT_EQ(CompareScreenFiles(expected, received, diff), c.result) << c.name;
        // A difference picture is written only when the files differ; every other outcome leaves
        // none.
        EXPECT_EQ(QFile::exists(diff), c.result == CompareDiffer) << c.name;
        if (c.result == CompareDiffer)
            picture = ReadAll(diff);
    }
    // The one dot is blue (received only); everything else is white.
    ASSERT_EQ(picture.size(), 4214);
    int blue = 0;
    for (int i = 118; i < picture.size(); ++i) {
        // Each byte's two four-bit pixels: the shared dot is 0, the added dot 8 and every other
        // dot 11.
        for (const uint8_t colour : {uint8_t(uint8_t(picture[i]) >> 4), uint8_t(picture[i] & 0x0F)}) {
            blue += colour == 8;
            EXPECT_TRUE(colour == 8 || colour == 11 || colour == 0) << i;
        }
    }
    EXPECT_EQ(blue, 1);
}

// ---------------------------------------------------------------- answers

TEST(HarnessAnswerTest, MatchesWholeLinesOfTheIdInTurn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("t.ans");
    ASSERT_TRUE(WriteAll(file, "Ans0001\tR\t3\t\r\n"
                               "note\r\n"
                               "Ans12\tR\t12\t\r\n"
                               "Ans0001\tR\t4\t\r\n"
                               "Ans7\tC\t1\t23\r\n"));
    // The note line is dropped, and each remaining line loses its CR LF but keeps its trailing
    // tab.
    QList<QByteArray> expected = ReadAnswerLines(file);
    ASSERT_EQ(expected.size(), 4);
    EXPECT_EQ(expected[0], "Ans0001\tR\t3\t");

    const auto received = [](const char* id, const char* r, const char* c = "") {
        // Builds Ans followed by the id, then joins the kind and the two values with tabs; an
        // empty last value leaves a trailing tab.
        return AnswerLine(QString::fromLatin1(id), "R", r, c);
    };
    EXPECT_EQ(received("0001", "3", "9"), "Ans0001\tR\t3\t9");
    // A repeated id meets the next of its lines.
    EXPECT_EQ(MatchAnswer(expected, received("0001", "3"), "0001"), AnswerMatch::Ok);
    EXPECT_EQ(MatchAnswer(expected, received("0001", "4"), "0001"), AnswerMatch::Ok);
    // "Ans1" is not "Ans12".
    EXPECT_EQ(MatchAnswer(expected, received("1", "12"), "1"), AnswerMatch::NotFound);
    // The whole line counts: an expected line does not pass on a received start of it.
    EXPECT_EQ(MatchAnswer(expected, AnswerLine("7", "C", "1", "2"), "7"), AnswerMatch::Mismatch);
    EXPECT_EQ(MatchAnswer(expected, AnswerLine("7", "C", "1", "23"), "7"), AnswerMatch::Ok);
    // A missing answers file gives no lines.
    EXPECT_TRUE(ReadAnswerLines(dir.filePath("missing.ans")).isEmpty());
}

// An expected line may carry a comment after a TAB or a blank; a longer answer is no
// comment.
TEST(HarnessAnswerTest, ACommentFollowsTheAnswerAfterATabOrABlank)
{
    struct Case {
        QByteArray expected;
        QByteArray received;
        bool ok;
    };
    // 6\t(six) against 6\t fails because (six) stands where the answer goes, with no tab or blank
    // before it. A trailing blank counts as a comment only on the expected side.
    const Case cases[] = {
        {"Ans0003\tR\t6\t", "Ans0003\tR\t6\t", true},
        {"Ans0003\tR\t6\t  (six)", "Ans0003\tR\t6\t", true},
        {"Ans0003\tR\t6\t6\t(six)", "Ans0003\tR\t6\t6", true},
        {"Ans0003\tR\t6\t6 six", "Ans0003\tR\t6\t6", true},
        {"Ans0003\tR\t6\t6\r", "Ans0003\tR\t6\t6", true},
        {"Ans0003\tR\t23\t23", "Ans0003\tR\t2\t2", false},
        {"Ans0003\tR\t6\t23", "Ans0003\tR\t6\t2", false},
        {"Ans0003\tR\t6\t(six)", "Ans0003\tR\t6\t", false},
        {"Ans0003\tR\t6\t", "Ans0003\tR\t6\t6", false},
        {"Ans0003\tR\t6\t6", "Ans0003\tR\t6\t6 ", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnswerLineMatches(c.expected, c.received), c.ok) << c.expected.toStdString();
        // MatchAnswer on a one-line list must agree with AnswerLineMatches: Ok where the line
        // matches, Mismatch where the id is found but the line differs.
        QList<QByteArray> expected{c.expected};
        EXPECT_EQ(MatchAnswer(expected, c.received, "0003"), c.ok ? AnswerMatch::Ok : AnswerMatch::Mismatch)
            << c.expected.toStdString();
    }
}

// ---------------------------------------------------------------- the self-check

// What the self-check takes from a result file: the check lines, only when every line
// stands in its place.
TEST(HarnessSelfCheckTest, ResultLinesOutOfOrderFailTheCheck)
{
    const QByteArray path = "/t/a.log";
    const QByteArray start = "再生開始日時：2026/01/02   10:11:12";
    const QByteArray end = "再生終了日時：2026/01/02   10:11:13";
    struct Case {
        const char* what;
        QList<QByteArray> lines;
        QList<QByteArray> checks;
        int problems;
    };
    // The first line must be the log's path. The check lines come back even when problems are
    // listed, so only the problem count reveals a misplaced line. A blank line among the checks is
    // skipped.
    const Case cases[] = {
        {"in order", {path, start, "Ans1\tOK", "", "Capture2\tOK", end}, {"Ans1\tOK", "Capture2\tOK"}, 0},
        {"no checks", {path, start, end}, {}, 0},
        {"an end line before the start line", {path, end, start, "Ans1\tOK", end}, {"Ans1\tOK"}, 3},
        {"an end line among the checks",
         {path, start, "Ans1\tOK", end, "Ans2\tOK", end},
         {"Ans1\tOK", "Ans2\tOK"},
         1},
        {"a second start line", {path, start, start, "Ans1\tOK", end}, {"Ans1\tOK"}, 1},
        {"no end line", {path, start, "Ans1\tOK"}, {"Ans1\tOK"}, 1},
        {"not the log's path", {"/t/b.log", start, end}, {}, 1},
        {"empty", {}, {}, 1},
    };
    for (const Case& c : cases) {
        QStringList problems;
        EXPECT_EQ(harness::CheckResultShape(c.lines, QString::fromUtf8(path), problems), c.checks) << c.what;
        EXPECT_EQ(problems.size(), c.problems) << c.what << ": " << problems.join(", ").toStdString();
    }
}

} // namespace
