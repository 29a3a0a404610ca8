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
QString HarnessBase(const QString& testLogPath);
QString ResultPath(const QString& base);
QString ExpectedAnswersPath(const QString& base);
QString ReplayAnswersPath(const QString& base);
QString ExpectedScreenPath(const QString& base, const QString& id);
QString ReplayScreenPath(const QString& base, const QString& id);
QString DiffScreenPath(const QString& base, const QString& id);
QString RawScreenPath(const QString& base, int number);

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
};
// Whether playing batch[index] would write over a file the batch reads or a file an
// earlier log of it wrote. Paths name the same file through their folders' real paths,
// and regardless of case in a folder that ignores case (ignoresCase is asked once a
// folder). A file the batch reads comes before an earlier log's files, the result file
// before the log's other files, and the batch's files in its order.
BatchClash FindBatchClash(const QStringList& batch, qsizetype index, const QString& listPath,
                          const FolderCaseRule& ignoresCase = FolderIgnoresCase);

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
