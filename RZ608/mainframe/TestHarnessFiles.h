#pragma once

// The automatic test harness's files and rules without any window: the names of a test's
// files, the list and test-log readers, the check-id rules, the screen pictures and the
// two comparisons. The main window's harness (TestHarnessRunner) runs on these;
// tests and fuzz targets call them directly.
//
// A test's files all lie beside its test log and share one base, the log's folder and
// name without its last extension ("/t/calc.log" gives "/t/calc"):
//   base.txt                    result lines
//   base.ans                    expected answers
//   base_replay.ans             answers received
//   base_<id>.bmp               expected screen of check id
//   base_replay_<id>.bmp        screen received at check id
//   base_error_<id>.bmp         difference of the two, when they differ
//   base_LCDrawData_<n>.bin     raw screen dumps (n with ten digits)
//
// A test's files never land on a file its batch reads (its list, its test logs, their
// expected answers and screens) nor on the files of a log played before it: calc.txt
// would be its own result file, a.log's result a.txt, and x.log's received answers and
// screens x_replay.log's expected ones. Such a log is refused before anything is written.
// Nor are they written through links: each is written as a new file of its own.
//
// Test logs, list files and answer files are bytes: key names in code page 932 (as the
// device's key-top texts), paths in UTF-8, answer texts as the calculator gave them.
#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>

namespace TestHarness {

// The engine's raw screen: 128 x 64 dots, 16 byte columns of 64 rows, 1 dark.
constexpr int kLcdImageSize = 1024;
constexpr int kScreenBmpHeaderSize = 62;
constexpr int kScreenBmpSize = kScreenBmpHeaderSize + kLcdImageSize;
constexpr int kDiffBmpHeaderSize = 118;
constexpr int kDiffBmpSize = kDiffBmpHeaderSize + 4096;
// A check id has at most this many characters.
constexpr int kMaxCheckIdLength = 4;
// How much of the line at the play position the id is read from.
constexpr int kCheckLineLength = 255;

// ---- file names ----
// The files beside a test log; one table gives their names to the path functions and to
// the batch guard alike.
enum class TestFile {
    Result,          // base.txt
    ExpectedAnswers, // base.ans
    ReplayAnswers,   // base_replay.ans
    ExpectedScreen,  // base_<id>.bmp
    ReplayScreen,    // base_replay_<id>.bmp
    DiffScreen,      // base_error_<id>.bmp
    RawScreen,       // base_LCDrawData_<n>.bin
};
QString HarnessBase(const QString& testLogPath);
// The file's name: the base, its head, the middle (the check id, the dump number's ten
// digits, nothing for a fixed name, "*" for a wildcard of all) and its tail.
QString TestFilePath(const QString& base, TestFile file, const QString& middle = {});
QString ResultPath(const QString& base);
QString ExpectedAnswersPath(const QString& base);
QString ReplayAnswersPath(const QString& base);
QString ExpectedScreenPath(const QString& base, const QString& id);
QString ReplayScreenPath(const QString& base, const QString& id);
QString DiffScreenPath(const QString& base, const QString& id);
QString RawScreenPath(const QString& base, int number);

// Whether a path can name a file at all: not empty and free of NUL, which the system
// would take for the end of the name (a list entry "b\0.log" would read and write "b").
bool NamesAFile(const QString& path);

// ---- writing a test's files ----
// A test's files are the harness's own: a name that is a symbolic link, or one of several
// hard links, is replaced and never written through, so whatever file it leads to keeps
// its content. False for a name that names no file.
// Replaces the name with a new file holding the bytes (made beside it, then renamed).
bool WriteNewFile(const QString& path, QByteArrayView bytes);
enum class AppendResult {
    Appended,
    NotOpened, // missing, not a plain file, a link, or a file with other names
    NotWritten,
};
// Appends to a file the harness made, which is never a link.
AppendResult AppendToOwnFile(const QString& path, QByteArrayView bytes);
// Removes the name itself (never what a link leads to); true when it is gone.
bool RemoveName(const QString& path);

// Whether a folder tells names apart only by letter case (a FAT or SMB mount, a
// case-folding one): found by looking up one of its entries under the other case.
// False for a folder that cannot be read or holds no name with letters.
bool FolderIgnoresCase(const QString& folder);
using FolderCaseRule = std::function<bool(const QString& folder)>;

// What playing a log of a batch would write over, and so why it is not played.
struct BatchClash {
    enum class Kind {
        None,
        TestLog,        // a test log of the batch, the log itself included
        ExpectedFile,   // expected answers or screens of a test log of the batch
        ListFile,       // the list the batch was read from
        EarlierResults, // the files of a log before it in the batch (the same log listed again)
    };
    // Where the line that says so can go.
    enum class ResultFile {
        Free,    // the log's own result file, emptied first
        Earlier, // an earlier log's result file: the line is appended
        Input,   // a file the batch reads: no line at all
    };
    Kind kind = Kind::None;
    // The file written over as the batch names it ("*" stands for any check id); for
    // EarlierResults the earlier log.
    QString file;
    ResultFile resultFile = ResultFile::Free;
    // For ResultFile::Earlier, the earlier log (its index) whose result file takes the line.
    qsizetype earlier = -1;
};

// Whether playing a log of a batch would write over a file the batch reads or a file an
// earlier log of it wrote, for every log of the batch at once: built when the batch
// starts, in n log n of the batch's files.
//
// A test's files are written as new files (see WriteNewFile), so what a log writes is
// its names themselves; what the batch reads is its names and every name a symbolic link
// among them leads through, a dangling one too, expected screens included. Names are
// compared in their folders, a folder known by its device and inode (through links and
// mounts), and regardless of case in a folder that ignores case (ignoresCase is asked
// once a folder). A name holding NUL is compared as it is written and never looked up. A
// file the batch reads comes before an earlier log's files, the result file before the
// log's other files, and the batch's files in its order.
class BatchGuard {
public:
    BatchGuard(const QStringList& batch, const QString& listPath,
               const FolderCaseRule& ignoresCase = FolderIgnoresCase);
    // What playing batch[index] would write over; None past the batch.
    BatchClash Clash(qsizetype index) const;

private:
    QList<BatchClash> m_clashes;
};

// The result line of a log the batch passes over: what it would have overwritten, and
// its number ((101) to (104)); empty for Kind::None.
QByteArray RefusalLine(const BatchClash& clash);

// The character that opens (closes) a key name: the setting's first character, or the
// fallback when the setting is empty. Only one character marks a name, so a longer
// setting counts with its first.
QChar KeyNameMark(const QString& setting, QChar fallback);

// ---- list file ----
// The test logs a list names, one a line: a trailing CR is dropped, blank lines are
// skipped, and a relative entry is taken from the list's folder. *readable tells an
// unreadable list from an empty one.
QStringList ReadListFile(const QString& listPath, bool* readable = nullptr);

// ---- test log ----
// The device's key-name lookup: the flags of the key whose key-top text the name starts
// with (-1 for none), its code in *code.
using KeyNameToCodeFn = std::function<int32_t(const char* name, uint8_t* code)>;

struct TestLogLine {
    bool accepted = false;
    uint8_t keyCode = 0;
    int32_t flags = -1;
    // What follows the key in the key log: for a check key the prefix, its id and the
    // suffix; empty for a plain key.
    QString text;
};

// One line of a test log (its LF, a CR before it and a byte-order mark at its start are
// dropped): a key when the line starts with the prefix, the first suffix after it stands
// at least one character later, and the device knows the name after the prefix as a
// plain key (flags 0 or 1) or a check key (Cap.Ans, Cap.Screen) whose line holds an id.
TestLogLine ParseTestLogLine(QByteArrayView line, QChar prefix, QChar suffix,
                             const KeyNameToCodeFn& keyNameToCode);

// The id of a check key's line: of the bytes before the suffix, those after the last
// ".", at most four characters. False without a ".".
bool ExtractCheckId(QByteArrayView beforeSuffix, QString* id);

enum class CheckIdRead {
    Found,
    NoId,    // the line holds no prefix, or no character follows it
    Refused, // a character that cannot stand in a file name or an id
};
// The id at play time from the key log's line: after the first prefix, up to the suffix
// and at most four characters. Anything but Found leaves *id empty.
CheckIdRead ReadCheckIdFromLine(QStringView line, QChar prefix, QChar suffix, QString* id);

// ---- screens ----
// The 1086-byte one-bit picture of a raw screen (missing bytes count as white).
QByteArray LcdImageToBmp(QByteArrayView image);
// The 4214-byte four-bit picture of two screen pictures' differences: black where both
// are dark, white where both are light, red where only the expected one is dark, blue
// where only the received one is. Each file's 1024 bytes after its header count; bytes a
// short file lacks count as light.
QByteArray MakeDiffBmp(QByteArrayView expected, QByteArrayView received);

enum CompareResult {
    CompareEqual = 0,
    CompareDiffer = 1,  // the difference picture is written
    CompareMissing = 2, // a file cannot be read
    CompareLength = 3,  // equal as far as the shorter one goes
};
CompareResult CompareScreenFiles(const QString& expected, const QString& received, const QString& diffPath);

// ---- answers ----
// The received answer's line: "Ans" + id, TAB, code, TAB, text R, TAB, text C.
QByteArray AnswerLine(const QString& id, const QByteArray& code, const QByteArray& rText,
                      const QByteArray& cText);
// The expected answers: the lines of an answer file that begin with "Ans", CR dropped.
QList<QByteArray> ReadAnswerLines(const QString& path);

// Whether an expected answer line passes for a received one: equal, or going on after it
// with a TAB or a blank, which starts a comment ("6  (six)" passes for 6, "23" not for 2).
bool AnswerLineMatches(QByteArrayView expected, QByteArrayView received);

enum class AnswerMatch { Ok, Mismatch, NotFound };
// Finds the first expected line of the id ("Ans" + id + TAB) and compares it with the
// received line (AnswerLineMatches); a found line moves to the end, so a repeated id
// meets the next.
AnswerMatch MatchAnswer(QList<QByteArray>& expected, const QByteArray& received, const QString& id);

} // namespace TestHarness
