#include "TestHarnessFiles.h"

#include "Encodings.h"
#include "KeyFontEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

namespace TestHarness {

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

QByteArrayView WithoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// A mark's bytes in a test log; empty when code page 932 has no such character.
QByteArray MarkBytes(QChar mark)
{
    bool lossy = false;
    const QByteArray bytes = UnicodeToCp932(QStringView(&mark, 1), &lossy);
    return lossy ? QByteArray() : bytes;
}

void Put16(QByteArray& out, int offset, uint16_t value)
{
    out[offset] = char(value & 0xFF);
    out[offset + 1] = char(value >> 8);
}

void Put32(QByteArray& out, int offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// The file header and the information header of a 128 x 64 picture.
void PutBmpHeaders(QByteArray& out, uint32_t pixelOffset, uint16_t bitsPerPixel, uint32_t imageSize,
                   int32_t resolution, uint32_t coloursUsed, uint32_t coloursImportant)
{
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, uint32_t(out.size()));
    Put32(out, 6, 0);
    Put32(out, 10, pixelOffset);
    Put32(out, 14, 40);
    Put32(out, 18, 128);
    Put32(out, 22, 64);
    Put16(out, 26, 1);
    Put16(out, 28, bitsPerPixel);
    Put32(out, 30, 0);
    Put32(out, 34, imageSize);
    Put32(out, 38, uint32_t(resolution));
    Put32(out, 42, uint32_t(resolution));
    Put32(out, 46, coloursUsed);
    Put32(out, 50, coloursImportant);
}

uint8_t ByteAt(QByteArrayView bytes, qsizetype index)
{
    return index < bytes.size() ? uint8_t(bytes[index]) : 0;
}

// Blue, green, red, reserved; only 0, 5, 8 and 11 are drawn with.
constexpr std::array<uint8_t, 64> kDiffPalette = {
    0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x80, 0x00, 0x00, 0x80, 0x80, 0x80, 0x00,
    0xC0, 0xC0, 0xC0, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00,
    0x0A, 0xFA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAF, 0xAA, 0xAA, 0xAA, 0x0A,
};
constexpr uint8_t kBothDark = 0;
constexpr uint8_t kOnlyExpectedDark = 5;
constexpr uint8_t kOnlyReceivedDark = 8;
constexpr uint8_t kBothLight = 11;

QByteArray ReadHead(QFile& file, qint64 length)
{
    if (!file.seek(0))
        return {};
    return file.read(length);
}

bool IsIdCharacter(QChar c)
{
    return c != u'/';
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString AbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// ---------------------------------------------------------------- file names

QString HarnessBase(const QString& testLogPath)
{
    const QFileInfo info(testLogPath);
    const QString folder = info.path();
    return folder.isEmpty() ? info.completeBaseName() : folder + QLatin1Char('/') + info.completeBaseName();
}

QString ResultPath(const QString& base)
{
    return base + QStringLiteral(".txt");
}

QString ExpectedAnswersPath(const QString& base)
{
    return base + QStringLiteral(".ans");
}

QString ReplayAnswersPath(const QString& base)
{
    return base + QStringLiteral("_replay.ans");
}

QString ExpectedScreenPath(const QString& base, const QString& id)
{
    return base + QLatin1Char('_') + id + QStringLiteral(".bmp");
}

QString ReplayScreenPath(const QString& base, const QString& id)
{
    return base + QStringLiteral("_replay_") + id + QStringLiteral(".bmp");
}

QString DiffScreenPath(const QString& base, const QString& id)
{
    return base + QStringLiteral("_error_") + id + QStringLiteral(".bmp");
}

QString RawScreenPath(const QString& base, int number)
{
    return base + QStringLiteral("_LCDrawData_") +
           QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0')) + QStringLiteral(".bin");
}

// ---------------------------------------------------------------- clashes within a batch

namespace {

// The names a test writes or reads: head + middle + tail, the middle of minMiddle to
// maxMiddle characters that each pass; a fixed name has no middle.
struct NamePattern {
    QString head;
    QString tail;
    qsizetype minMiddle = 0;
    qsizetype maxMiddle = 0;
    bool (*passes)(QChar) = nullptr;

    // The character at position i when the middle is m long; null inside the middle.
    std::optional<QChar> At(qsizetype i, qsizetype m) const
    {
        if (i < head.size())
            return head[i];
        if (i < head.size() + m)
            return std::nullopt;
        return tail[i - head.size() - m];
    }
};

// Whether some name fits both patterns: for each length of a's middle that b can match
// in length, each position agrees where both are fixed and passes the other's middle
// where one is.
bool CanNameTheSameFile(const NamePattern& a, const NamePattern& b)
{
    for (qsizetype m = a.minMiddle; m <= a.maxMiddle; ++m) {
        const qsizetype length = a.head.size() + m + a.tail.size();
        const qsizetype n = length - b.head.size() - b.tail.size();
        if (n < b.minMiddle || n > b.maxMiddle)
            continue;
        bool fits = true;
        for (qsizetype i = 0; fits && i < length; ++i) {
            const std::optional<QChar> x = a.At(i, m);
            const std::optional<QChar> y = b.At(i, n);
            if (x && y)
                fits = *x == *y;
            else if (x)
                fits = b.passes(*x);
            else if (y)
                fits = a.passes(*y);
        }
        if (fits)
            return true;
    }
    return false;
}

// A file of the batch: its patterns for comparison and its name for the result line.
struct BatchFile {
    NamePattern pattern;
    QString shown;
    BatchClash::Kind kind = BatchClash::Kind::None;
};

// Spells paths as the comparison sees them: the folder's real path, and the whole
// lower-cased (folded) where the folder ignores case.
class PathSpeller {
public:
    explicit PathSpeller(const FolderCaseRule& ignoresCase) : m_ignoresCase(ignoresCase) {}

    // The pattern of names in the folder of `path` that begin with path's name + head.
    NamePattern Pattern(const QString& path, const QString& head = {}, const QString& tail = {},
                        qsizetype minMiddle = 0, qsizetype maxMiddle = 0, bool (*passes)(QChar) = nullptr)
    {
        const QFileInfo info(AbsolutePath(path));
        const Folder& folder = FolderOf(info.path());
        NamePattern pattern{folder.key + QLatin1Char('/') + info.fileName() + head, tail, minMiddle,
                            maxMiddle, passes};
        if (folder.ignoresCase) {
            pattern.head = pattern.head.toCaseFolded();
            pattern.tail = pattern.tail.toCaseFolded();
        }
        return pattern;
    }

private:
    struct Folder {
        QString key;
        bool ignoresCase = false;
    };

    const Folder& FolderOf(const QString& path)
    {
        auto it = m_folders.find(path);
        if (it == m_folders.end()) {
            const QString real = QFileInfo(path).canonicalFilePath();
            it = m_folders.insert(path, {real.isEmpty() ? path : real, m_ignoresCase && m_ignoresCase(path)});
        }
        return *it;
    }

    const FolderCaseRule& m_ignoresCase;
    QHash<QString, Folder> m_folders;
};

// What a test log's play writes; the result file first.
QList<NamePattern> WrittenFiles(PathSpeller& speller, const QString& testLog)
{
    const QString base = HarnessBase(testLog);
    return {
        speller.Pattern(base, QStringLiteral(".txt")),
        speller.Pattern(base, QStringLiteral("_replay.ans")),
        speller.Pattern(base, QStringLiteral("_replay_"), QStringLiteral(".bmp"), 1, kMaxCheckIdLength,
                        IsIdCharacter),
        speller.Pattern(base, QStringLiteral("_error_"), QStringLiteral(".bmp"), 1, kMaxCheckIdLength,
                        IsIdCharacter),
        // The dump number is an int with leading zeros: ten digits.
        speller.Pattern(base, QStringLiteral("_LCDrawData_"), QStringLiteral(".bin"), 10, 10, IsDigit),
    };
}

// What a test log's import and play read: the log, its expected answers and screens.
QList<BatchFile> ReadFiles(PathSpeller& speller, const QString& testLog)
{
    const QString base = HarnessBase(testLog);
    return {
        {speller.Pattern(testLog), testLog, BatchClash::Kind::TestLog},
        {speller.Pattern(base, QStringLiteral(".ans")), ExpectedAnswersPath(base),
         BatchClash::Kind::ExpectedFile},
        {speller.Pattern(base, QStringLiteral("_"), QStringLiteral(".bmp"), 1, kMaxCheckIdLength,
                         IsIdCharacter),
         ExpectedScreenPath(base, QStringLiteral("*")), BatchClash::Kind::ExpectedFile},
    };
}

} // namespace

bool FolderIgnoresCase(const QString& folder)
{
    // The first name with letters, under the other case: the same file where case does
    // not count, else a file of its own or none.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        const QString lower = name.toLower();
        const QString other = lower != name ? lower : name.toUpper();
        if (other == name)
            continue;
        std::error_code error;
        return std::filesystem::equivalent(QFile::encodeName(entries.filePath()).toStdString(),
                                           QFile::encodeName(folder + QLatin1Char('/') + other).toStdString(),
                                           error);
    }
    return false;
}

BatchClash FindBatchClash(const QStringList& batch, qsizetype index, const QString& listPath,
                          const FolderCaseRule& ignoresCase)
{
    BatchClash clash;
    if (index < 0 || index >= batch.size())
        return clash;
    PathSpeller speller(ignoresCase);
    const QList<NamePattern> written = WrittenFiles(speller, batch[index]);
    QList<BatchFile> read;
    for (const QString& log : batch)
        read += ReadFiles(speller, log);
    if (!listPath.isEmpty())
        read.append({speller.Pattern(listPath), listPath, BatchClash::Kind::ListFile});
    QList<BatchFile> earlier;
    for (qsizetype i = 0; i < index; ++i) {
        for (const NamePattern& pattern : WrittenFiles(speller, batch[i]))
            earlier.append({pattern, batch[i], BatchClash::Kind::EarlierResults});
    }
    const auto firstClash = [](const NamePattern& output, const QList<BatchFile>& files) -> const BatchFile* {
        for (const BatchFile& file : files) {
            if (CanNameTheSameFile(output, file.pattern))
                return &file;
        }
        return nullptr;
    };
    const NamePattern& resultFile = written.front();
    if (const BatchFile* file = firstClash(resultFile, read))
        return {file->kind, file->shown, BatchClash::ResultFile::Input};
    clash.resultFile =
        firstClash(resultFile, earlier) ? BatchClash::ResultFile::Earlier : BatchClash::ResultFile::Free;
    for (const QList<BatchFile>* files : {&read, &earlier}) {
        for (const NamePattern& output : written) {
            if (const BatchFile* file = firstClash(output, *files)) {
                clash.kind = file->kind;
                clash.file = file->shown;
                return clash;
            }
        }
    }
    clash.resultFile = BatchClash::ResultFile::Free;
    return clash;
}

QChar KeyNameMark(const QString& setting, QChar fallback)
{
    return setting.isEmpty() ? fallback : setting.front();
}

// ---------------------------------------------------------------- list file

QStringList ReadListFile(const QString& listPath, bool* readable)
{
    QFile file(listPath);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (readable)
        *readable = opened;
    if (!opened)
        return {};
    const QDir folder = QFileInfo(listPath).absoluteDir();
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kByteOrderMark))
        bytes.remove(0, kByteOrderMark.size());
    QStringList logs;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString entry = QString::fromUtf8(WithoutLineEnd(raw));
        if (entry.trimmed().isEmpty())
            continue;
        logs.append(QDir::cleanPath(folder.absoluteFilePath(entry)));
    }
    return logs;
}

// ---------------------------------------------------------------- test log

bool ExtractCheckId(QByteArrayView beforeSuffix, QString* id)
{
    const qsizetype dot = beforeSuffix.lastIndexOf('.');
    if (dot < 0)
        return false;
    *id = Cp932ToUnicode(beforeSuffix.sliced(dot + 1)).left(kMaxCheckIdLength);
    return true;
}

TestLogLine ParseTestLogLine(QByteArrayView line, QChar prefix, QChar suffix,
                             const KeyNameToCodeFn& keyNameToCode)
{
    TestLogLine result;
    if (line.startsWith(kByteOrderMark))
        line = line.sliced(kByteOrderMark.size());
    line = WithoutLineEnd(line);
    const QByteArray open = MarkBytes(prefix);
    const QByteArray close = MarkBytes(suffix);
    if (open.isEmpty() || close.isEmpty() || !line.startsWith(open))
        return result;
    // At least one character between the two marks.
    const qsizetype closeAt = line.indexOf(close, open.size());
    if (closeAt < open.size() + 1)
        return result;
    const QByteArray name = line.sliced(open.size()).toByteArray();
    uint8_t code = 0;
    const int32_t flags = keyNameToCode ? keyNameToCode(name.constData(), &code) : -1;
    if (flags == kKeyFlagNone || flags == kKeyFlagACOn) {
        result.accepted = true;
    } else if (flags == kKeyFlagCapAns || flags == kKeyFlagCapScreen) {
        QString id;
        if (!ExtractCheckId(line.first(closeAt), &id))
            return result;
        result.accepted = true;
        result.text = QString(prefix) + id + QString(suffix);
    } else {
        return result;
    }
    result.keyCode = code;
    result.flags = flags;
    return result;
}

CheckIdRead ReadCheckIdFromLine(QStringView line, QChar prefix, QChar suffix, QString* id)
{
    id->clear();
    line = line.left(kCheckLineLength);
    const qsizetype open = line.indexOf(prefix);
    if (open < 0)
        return CheckIdRead::NoId;
    QStringView rest = line.sliced(open + 1);
    const qsizetype close = rest.indexOf(suffix);
    if (close >= 0)
        rest = rest.first(close);
    rest = rest.left(kMaxCheckIdLength);
    if (rest.isEmpty())
        return CheckIdRead::NoId;
    // The id becomes part of file names beside the test log.
    for (const QChar c : rest) {
        if (c == u'/' || c == u'\\' || c.isNull() || c.category() == QChar::Other_Control || c == prefix ||
            c == suffix)
            return CheckIdRead::Refused;
    }
    *id = rest.toString();
    return CheckIdRead::Found;
}

// ---------------------------------------------------------------- screens

QByteArray LcdImageToBmp(QByteArrayView image)
{
    QByteArray bmp(kScreenBmpSize, '\0');
    PutBmpHeaders(bmp, kScreenBmpHeaderSize, 1, kLcdImageSize, 3780, 2, 2);
    Put32(bmp, 54, 0x00FFFFFF); // colour 0 white
    Put32(bmp, 58, 0x00000000); // colour 1 black
    // The picture's rows go bottom up; the image holds byte columns of 64 rows each.
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 16; ++column)
            bmp[kScreenBmpHeaderSize + (63 - row) * 16 + column] = char(ByteAt(image, column * 64 + row));
    }
    return bmp;
}

QByteArray MakeDiffBmp(QByteArrayView expected, QByteArrayView received)
{
    QByteArray bmp(kDiffBmpSize, '\0');
    PutBmpHeaders(bmp, kDiffBmpHeaderSize, 4, 4096, 0, 16, 0);
    for (size_t i = 0; i < kDiffPalette.size(); ++i)
        bmp[54 + qsizetype(i)] = char(kDiffPalette[i]);
    for (int i = 0; i < kLcdImageSize; ++i) {
        const uint8_t e = ByteAt(expected, kScreenBmpHeaderSize + i);
        const uint8_t r = ByteAt(received, kScreenBmpHeaderSize + i);
        for (int bit = 0; bit < 8; ++bit) {
            const bool expectedDark = (e >> (7 - bit)) & 1;
            const bool receivedDark = (r >> (7 - bit)) & 1;
            const uint8_t colour = expectedDark ? (receivedDark ? kBothDark : kOnlyExpectedDark)
                                                : (receivedDark ? kOnlyReceivedDark : kBothLight);
            const int pixel = i * 8 + bit;
            char& out = bmp[kDiffBmpHeaderSize + pixel / 2];
            out = char(uint8_t(out) | (pixel % 2 == 0 ? colour << 4 : colour));
        }
    }
    return bmp;
}

CompareResult CompareScreenFiles(const QString& expected, const QString& received, const QString& diffPath)
{
    QFile first(expected);
    QFile second(received);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return CompareMissing;
    // Chunk by chunk, so a large file is never read whole.
    constexpr qint64 kChunk = 4096;
    for (;;) {
        const QByteArray a = first.read(kChunk);
        const QByteArray b = second.read(kChunk);
        if (first.error() != QFileDevice::NoError || second.error() != QFileDevice::NoError)
            return CompareMissing;
        const qsizetype common = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < common; ++i) {
            if (a[i] == b[i])
                continue;
            const QByteArray diff =
                MakeDiffBmp(ReadHead(first, kScreenBmpSize), ReadHead(second, kScreenBmpSize));
            QFile out(diffPath);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(diff);
            return CompareDiffer;
        }
        if (a.size() != b.size())
            return CompareLength;
        if (a.isEmpty())
            return CompareEqual;
    }
}

// ---------------------------------------------------------------- answers

QByteArray AnswerLine(const QString& id, const QByteArray& code, const QByteArray& rText,
                      const QByteArray& cText)
{
    return "Ans" + id.toUtf8() + '\t' + code + '\t' + rText + '\t' + cText;
}

QList<QByteArray> ReadAnswerLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kByteOrderMark))
        bytes.remove(0, kByteOrderMark.size());
    QList<QByteArray> lines;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArrayView line = WithoutLineEnd(raw);
        if (line.startsWith("Ans"))
            lines.append(line.toByteArray());
    }
    return lines;
}

bool AnswerLineMatches(QByteArrayView expected, QByteArrayView received)
{
    expected = WithoutLineEnd(expected);
    received = WithoutLineEnd(received);
    if (!expected.startsWith(received))
        return false;
    if (expected.size() == received.size())
        return true;
    const char next = expected[received.size()];
    return next == '\t' || next == ' ';
}

AnswerMatch MatchAnswer(QList<QByteArray>& expected, const QByteArray& received, const QString& id)
{
    // The TAB ends the id: "Ans1" is not the start of "Ans12".
    const QByteArray key = "Ans" + id.toUtf8() + '\t';
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (!expected[i].startsWith(key))
            continue;
        const QByteArray line = expected.takeAt(i);
        expected.append(line);
        return AnswerLineMatches(line, received) ? AnswerMatch::Ok : AnswerMatch::Mismatch;
    }
    return AnswerMatch::NotFound;
}

} // namespace TestHarness
