#include "TestHarnessFiles.h"

#include "Encodings.h"
#include "KeyFontEntry.h"
#include "LocalPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <unistd.h>
#include <vector>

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
    return QDir::cleanPath(LocalPath::Absolute(path));
}

} // namespace

// ---------------------------------------------------------------- file names

namespace {

// The name of a kind of file: the base, the head, a middle of minMiddle to maxMiddle
// characters that each pass, and the tail; a fixed name has no middle.
struct TestFileName {
    TestFile file;
    QStringView head;
    QStringView tail;
    qsizetype minMiddle;
    qsizetype maxMiddle;
    bool (*passes)(QChar);
    // The play writes it; else the import or the play reads it.
    bool written;
};
// The result file first of the written ones: where a refusal's line would go.
constexpr TestFileName kTestFileNames[] = {
    {TestFile::Result, u".txt", u"", 0, 0, nullptr, true},
    {TestFile::ExpectedAnswers, u".ans", u"", 0, 0, nullptr, false},
    {TestFile::ReplayAnswers, u"_replay.ans", u"", 0, 0, nullptr, true},
    {TestFile::ExpectedScreen, u"_", u".bmp", 1, kMaxCheckIdLength, IsIdCharacter, false},
    {TestFile::ReplayScreen, u"_replay_", u".bmp", 1, kMaxCheckIdLength, IsIdCharacter, true},
    {TestFile::DiffScreen, u"_error_", u".bmp", 1, kMaxCheckIdLength, IsIdCharacter, true},
    // The dump number is an int with leading zeros: ten digits.
    {TestFile::RawScreen, u"_LCDrawData_", u".bin", 10, 10, IsDigit, true},
};

constexpr bool RowsFollowTheirKinds()
{
    for (size_t i = 0; i < std::size(kTestFileNames); ++i) {
        if (size_t(kTestFileNames[i].file) != i)
            return false;
    }
    return true;
}
static_assert(RowsFollowTheirKinds());

const TestFileName& NameOf(TestFile file)
{
    return kTestFileNames[size_t(file)];
}

} // namespace

QString HarnessBase(const QString& testLogPath)
{
    const QFileInfo info(testLogPath);
    const QString folder = info.path();
    return folder.isEmpty() ? info.completeBaseName() : folder + QLatin1Char('/') + info.completeBaseName();
}

QString TestFilePath(const QString& base, TestFile file, const QString& middle)
{
    const TestFileName& name = NameOf(file);
    QString path = base;
    path += name.head;
    path += middle;
    path += name.tail;
    return path;
}

QString ResultPath(const QString& base)
{
    return TestFilePath(base, TestFile::Result);
}

QString ExpectedAnswersPath(const QString& base)
{
    return TestFilePath(base, TestFile::ExpectedAnswers);
}

QString ReplayAnswersPath(const QString& base)
{
    return TestFilePath(base, TestFile::ReplayAnswers);
}

QString ExpectedScreenPath(const QString& base, const QString& id)
{
    return TestFilePath(base, TestFile::ExpectedScreen, id);
}

QString ReplayScreenPath(const QString& base, const QString& id)
{
    return TestFilePath(base, TestFile::ReplayScreen, id);
}

QString DiffScreenPath(const QString& base, const QString& id)
{
    return TestFilePath(base, TestFile::DiffScreen, id);
}

QString RawScreenPath(const QString& base, int number)
{
    return TestFilePath(base, TestFile::RawScreen,
                        QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0')));
}

bool NamesAFile(const QString& path)
{
    return !path.isEmpty() && !path.contains(QChar(0));
}

// ---------------------------------------------------------------- writing a test's files

namespace {

QByteArray SystemName(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

bool WriteNewFile(const QString& path, QByteArrayView bytes)
{
    if (!NamesAFile(path))
        return false;
    // A name of its own beside the target: created only where nothing stands, so it
    // never follows a link either. Only a taken name is worth another try.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = SystemName(path + QStringLiteral(".new%1").arg(QRandomGenerator::global()->generate(), 8,
                                                                   16, QLatin1Char('0')));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(temporary.constData());
        return false;
    }
    const bool written = file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush();
    file.close();
    // The rename replaces the name, whatever it was: a link's target and a hard link's
    // other names keep the file they had.
    if (!written || ::rename(temporary.constData(), SystemName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

AppendResult AppendToOwnFile(const QString& path, QByteArrayView bytes)
{
    if (!NamesAFile(path))
        return AppendResult::NotOpened;
    const int fd = ::open(SystemName(path).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return AppendResult::NotOpened;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
        ::close(fd);
        return AppendResult::NotOpened;
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return AppendResult::NotOpened;
    }
    return file.write(bytes.data(), bytes.size()) == bytes.size() && file.flush() ? AppendResult::Appended
                                                                                  : AppendResult::NotWritten;
}

bool RemoveName(const QString& path)
{
    if (!NamesAFile(path))
        return false;
    return ::unlink(SystemName(path).constData()) == 0 || errno == ENOENT;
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
    // How far past the head a name of the pattern reaches at most.
    qsizetype Reach() const { return maxMiddle + tail.size(); }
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

// Patterns by their heads, each with an order (its place in the batch); of equal patterns
// only the first counts. Two patterns can name the same file only when one head starts
// the other and the longer one ends within the shorter one's middle and tail: a pattern
// is looked up among the heads its own head starts with and those that start it, a
// bounded number of searches in the sorted heads.
class PatternIndex {
public:
    void Add(NamePattern pattern, qsizetype order)
    {
        m_reach = std::max(m_reach, pattern.Reach());
        m_entries.push_back({std::move(pattern), order});
    }

    void Sort()
    {
        const auto key = [](const Entry& e) {
            return std::tie(e.pattern.head, e.pattern.tail, e.pattern.minMiddle, e.pattern.maxMiddle);
        };
        const auto samePattern = [&](const Entry& a, const Entry& b) {
            return key(a) == key(b) && a.pattern.passes == b.pattern.passes;
        };
        std::sort(m_entries.begin(), m_entries.end(), [&](const Entry& a, const Entry& b) {
            if (key(a) != key(b))
                return key(a) < key(b);
            if (a.pattern.passes != b.pattern.passes)
                return std::less<>()(reinterpret_cast<void*>(a.pattern.passes),
                                     reinterpret_cast<void*>(b.pattern.passes));
            return a.order < b.order;
        });
        m_entries.erase(std::unique(m_entries.begin(), m_entries.end(), samePattern), m_entries.end());
    }

    // The least order of a pattern that can name a file of the given one; -1 for none.
    qsizetype FirstMatch(const NamePattern& pattern) const
    {
        qsizetype first = -1;
        const auto consider = [&](const Entry& entry) {
            if ((first < 0 || entry.order < first) && CanNameTheSameFile(pattern, entry.pattern))
                first = entry.order;
        };
        const QString& head = pattern.head;
        // Heads that start this one, ending where a middle and a tail can still reach.
        for (qsizetype length = head.size(); length >= 0 && length >= head.size() - m_reach; --length) {
            const QStringView start = QStringView(head).first(length);
            const auto [from, to] = std::equal_range(m_entries.begin(), m_entries.end(), start, ByHead());
            std::for_each(from, to, consider);
        }
        // Longer heads that this one starts, as far as its middle and tail reach.
        if (pattern.Reach() == 0)
            return first;
        for (auto it = std::upper_bound(m_entries.begin(), m_entries.end(), QStringView(head), ByHead());
             it != m_entries.end() && it->pattern.head.startsWith(head); ++it) {
            if (it->pattern.head.size() - head.size() <= pattern.Reach())
                consider(*it);
        }
        return first;
    }

private:
    struct Entry {
        NamePattern pattern;
        qsizetype order = 0;
    };
    struct ByHead {
        bool operator()(const Entry& entry, QStringView head) const
        {
            return QStringView(entry.pattern.head) < head;
        }
        bool operator()(QStringView head, const Entry& entry) const
        {
            return head < QStringView(entry.pattern.head);
        }
    };

    std::vector<Entry> m_entries;
    qsizetype m_reach = 0;
};

// Spells paths as the comparison sees them: the folder by its device and inode where it
// exists, and the whole lower-cased (folded) where the folder ignores case.
class PathSpeller {
public:
    explicit PathSpeller(const FolderCaseRule& ignoresCase) : m_ignoresCase(ignoresCase) {}

    // The pattern of names in the folder of `path` that begin with path's name + head.
    NamePattern Pattern(const QString& path, QStringView head = {}, QStringView tail = {},
                        qsizetype minMiddle = 0, qsizetype maxMiddle = 0, bool (*passes)(QChar) = nullptr)
    {
        // A log's files are spelled one after the other from its base.
        if (path != m_lastPath || m_lastPath.isNull()) {
            const QFileInfo info(AbsolutePath(path));
            const Folder& folder = FolderOf(info.path());
            m_lastPath = path;
            m_lastIgnoresCase = folder.ignoresCase;
            m_lastStem = folder.key + QLatin1Char('/') + info.fileName();
            if (m_lastIgnoresCase)
                m_lastStem = m_lastStem.toCaseFolded();
        }
        NamePattern pattern{m_lastStem, tail.toString(), minMiddle, maxMiddle, passes};
        pattern.head += head;
        if (m_lastIgnoresCase) {
            pattern.head = pattern.head.toCaseFolded();
            pattern.tail = pattern.tail.toCaseFolded();
        }
        return pattern;
    }

    // The names of a kind of file of a base.
    NamePattern Pattern(const QString& base, TestFile file)
    {
        const TestFileName& name = NameOf(file);
        return Pattern(base, name.head, name.tail, name.minMiddle, name.maxMiddle, name.passes);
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
            struct stat status {};
            const bool exists = NamesAFile(path) && ::stat(SystemName(path).constData(), &status) == 0;
            // A path never starts with a digit here: the two kinds of key never meet.
            const QString key = exists ? QStringLiteral("%1:%2").arg(status.st_dev).arg(status.st_ino) : path;
            it = m_folders.insert(path, {key, NamesAFile(path) && m_ignoresCase && m_ignoresCase(path)});
        }
        return *it;
    }

    const FolderCaseRule& m_ignoresCase;
    QHash<QString, Folder> m_folders;
    QString m_lastPath;
    QString m_lastStem;
    bool m_lastIgnoresCase = false;
};

// The names a symbolic link leads through after its own, to the name that is no link
// (which may not exist); none for a name that is no link.
QStringList LinkChain(const QString& path)
{
    // The system's own bound on links in a row.
    constexpr int kMaxLinks = 40;
    QStringList names;
    QString name = AbsolutePath(path);
    for (int i = 0; i < kMaxLinks && NamesAFile(name); ++i) {
        std::error_code error;
        const std::filesystem::path link(SystemName(name).toStdString());
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, error)))
            break;
        const std::filesystem::path target = std::filesystem::read_symlink(link, error);
        if (error)
            break;
        // A relative target counts from the folder the link stands in, as the system
        // takes it: its real path, then the target's own folder's. The target is joined
        // as it stands, ".." left to the system, whatever it starts with.
        const QFileInfo folder(QFileInfo(name).path());
        const QString base =
            folder.canonicalFilePath().isEmpty() ? folder.filePath() : folder.canonicalFilePath();
        const QString targetName = QFile::decodeName(QByteArray::fromStdString(target.string()));
        const QFileInfo next(LocalPath::IsAbsolute(targetName) ? targetName
                                                               : base + QLatin1Char('/') + targetName);
        const QString nextFolder = next.dir().canonicalPath();
        name = nextFolder.isEmpty() ? AbsolutePath(next.filePath())
                                    : nextFolder + QLatin1Char('/') + next.fileName();
        names.append(name);
    }
    return names;
}

// What the batch reads, in the batch's order: each with the name the batch gives it.
class ReadFiles {
public:
    explicit ReadFiles(PathSpeller& speller) : m_speller(speller) {}

    // A name the batch reads and every name a link of it leads through.
    void AddName(const QString& path, const QString& shown, BatchClash::Kind kind)
    {
        Add(m_speller.Pattern(path), shown, kind);
        for (const QString& name : LinkChain(path))
            Add(m_speller.Pattern(name), shown, kind);
    }
    void Add(NamePattern pattern, const QString& shown, BatchClash::Kind kind)
    {
        m_index.Add(std::move(pattern), m_files.size());
        m_files.append({shown, kind});
    }

    PatternIndex& Index() { return m_index; }
    // The file of an order as the batch names it.
    const std::pair<QString, BatchClash::Kind>& File(qsizetype order) const { return m_files[order]; }

private:
    PathSpeller& m_speller;
    PatternIndex m_index;
    QList<std::pair<QString, BatchClash::Kind>> m_files;
};

// The expected screens of the batch's logs that are symbolic links, by the first log they
// belong to: the folders of the batch are read once each.
std::vector<QStringList> LinkedScreens(PathSpeller& speller, const QStringList& batch)
{
    PatternIndex screens;
    QSet<QString> folders;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        screens.Add(speller.Pattern(HarnessBase(batch[i]), TestFile::ExpectedScreen), i);
        const QString folder = QFileInfo(AbsolutePath(batch[i])).path();
        if (NamesAFile(batch[i]))
            folders.insert(folder);
    }
    screens.Sort();
    std::vector<QStringList> linked(size_t(batch.size()));
    const QString tail = NameOf(TestFile::ExpectedScreen).tail.toString();
    for (const QString& folder : folders) {
        QDirIterator entries(folder, {QLatin1Char('*') + tail},
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            const QString path = entries.next();
            if (!entries.fileInfo().isSymLink())
                continue;
            if (const qsizetype log = screens.FirstMatch(speller.Pattern(path)); log >= 0)
                linked[size_t(log)].append(path);
        }
    }
    return linked;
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
        return std::filesystem::equivalent(SystemName(entries.filePath()).toStdString(),
                                           SystemName(folder + QLatin1Char('/') + other).toStdString(),
                                           error);
    }
    return false;
}

BatchGuard::BatchGuard(const QStringList& batch, const QString& listPath, const FolderCaseRule& ignoresCase)
{
    PathSpeller speller(ignoresCase);
    // What each log writes, the result file first; an earlier log's by its index.
    std::vector<std::vector<NamePattern>> written(size_t(batch.size()));
    PatternIndex writers;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const QString base = HarnessBase(batch[i]);
        for (const TestFileName& name : kTestFileNames) {
            if (!name.written)
                continue;
            written[size_t(i)].push_back(speller.Pattern(base, name.file));
            writers.Add(written[size_t(i)].back(), i);
        }
    }
    writers.Sort();
    // What the batch reads: each log, its expected answers and screens; then the list.
    const std::vector<QStringList> linkedScreens = LinkedScreens(speller, batch);
    ReadFiles read(speller);
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const QString base = HarnessBase(batch[i]);
        read.AddName(batch[i], batch[i], BatchClash::Kind::TestLog);
        read.AddName(ExpectedAnswersPath(base), ExpectedAnswersPath(base), BatchClash::Kind::ExpectedFile);
        read.Add(speller.Pattern(base, TestFile::ExpectedScreen),
                 ExpectedScreenPath(base, QStringLiteral("*")), BatchClash::Kind::ExpectedFile);
        for (const QString& screen : linkedScreens[size_t(i)])
            read.AddName(screen, screen, BatchClash::Kind::ExpectedFile);
    }
    if (!listPath.isEmpty())
        read.AddName(listPath, listPath, BatchClash::Kind::ListFile);
    read.Index().Sort();

    for (qsizetype i = 0; i < batch.size(); ++i) {
        const std::vector<NamePattern>& outputs = written[size_t(i)];
        BatchClash clash;
        // Every pattern names its own files: an earlier log is one of lower index. The
        // result file's matches are looked up once, for its own clash and the log's.
        const qsizetype resultWriter = writers.FirstMatch(outputs.front());
        const qsizetype resultRead = read.Index().FirstMatch(outputs.front());
        if (resultRead >= 0) {
            clash = {read.File(resultRead).second, read.File(resultRead).first,
                     BatchClash::ResultFile::Input};
        } else if (resultWriter < i) {
            clash.resultFile = BatchClash::ResultFile::Earlier;
            clash.earlier = resultWriter;
        }
        for (size_t k = 1; k < outputs.size() && clash.kind == BatchClash::Kind::None; ++k) {
            if (const qsizetype file = read.Index().FirstMatch(outputs[k]); file >= 0) {
                clash.kind = read.File(file).second;
                clash.file = read.File(file).first;
            }
        }
        for (size_t k = 0; k < outputs.size() && clash.kind == BatchClash::Kind::None; ++k) {
            if (const qsizetype log = k == 0 ? resultWriter : writers.FirstMatch(outputs[k]); log < i) {
                clash.kind = BatchClash::Kind::EarlierResults;
                clash.file = batch[log];
            }
        }
        if (clash.kind == BatchClash::Kind::None)
            clash = {};
        m_clashes.append(clash);
    }
}

BatchClash BatchGuard::Clash(qsizetype index) const
{
    return index >= 0 && index < m_clashes.size() ? m_clashes[index] : BatchClash();
}

QByteArray RefusalLine(const BatchClash& clash)
{
    // What, the file's name, how, the common end and the number.
    struct Text {
        BatchClash::Kind kind;
        const char* what;
        const char* how;
        const char* number;
    };
    static constexpr Text kTexts[] = {
        {BatchClash::Kind::TestLog, "テストログ ", " に結果を上書きするため", "(101)"},
        {BatchClash::Kind::ExpectedFile, "期待値ファイル ", " に結果を上書きするため", "(102)"},
        {BatchClash::Kind::ListFile, "リストファイル ", " に結果を上書きするため", "(103)"},
        {BatchClash::Kind::EarlierResults, "テストログ ", " の結果を上書きするため", "(104)"},
    };
    for (const Text& text : kTexts) {
        if (text.kind == clash.kind)
            return text.what + clash.file.toUtf8() + text.how + "、このテストログは再生しませんでした。" +
                   text.number;
    }
    return {};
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
    const QString folder = QFileInfo(LocalPath::Absolute(listPath)).path();
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kByteOrderMark))
        bytes.remove(0, kByteOrderMark.size());
    QStringList logs;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString entry = QString::fromUtf8(WithoutLineEnd(raw));
        if (entry.trimmed().isEmpty())
            continue;
        logs.append(QDir::cleanPath(LocalPath::Absolute(entry, folder)));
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
            WriteNewFile(diffPath, diff);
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
