// The device's calculator-data operations: calculator data and spreadsheet cells
// through the clipboard (or, for debugging, a file), and the calculator's character
// codes.
//
// Every clipboard operation runs on the user-interface thread while the engine waits
// for its answer, and resets the converter on every way out. A copy is published whole
// or not at all (ClipboardTransaction); a paste of our own formats takes nothing, since
// the calculator copied that data itself.
//
// Cell paste: the text gives the values; the SYLK data, when there is some and formulas
// are wanted, gives the formulas, converted and laid out as a second table. The office
// suite on Linux writes its own SYLK dialect (A1 formulas, positions relative to the
// copied range) and names the range's place in the source sheet in "Link".
#include "RZDevice1.h"

#include "CellFormulas.h"
#include "CharMaps.h"
#include "ClipText.h"
#include "DecimalPoints.h"
#include "DisplayText.h"
#include "ExcelStringEnglish.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ParseSYLK.h"
#include "ResourceModule.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

constexpr uint32_t kTitleId = 57344;
// Counts a table file may hold.
constexpr int32_t kMaxTableCount = 0xFFFF;
constexpr qint64 kTableHeaderSize = 8;

// The converter holds nothing from one operation to the next.
class ResetOnExit {
public:
    explicit ResetOnExit(CClipboardString& clipboard) : m_clipboard(clipboard) {}
    ~ResetOnExit() { m_clipboard.Reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    CClipboardString& m_clipboard;
};

int LastError()
{
    return errno != 0 ? errno : EIO;
}

// The file variants' error box: the system's text and number.
void ShowFileError(int error)
{
    MessageBoxRequest request;
    request.text = QString::asprintf("\n%s(%u)\n", std::strerror(error), unsigned(error));
    request.caption = ResourceModule::LoadString(kTitleId);
    request.style = MB_OK | MB_ICONEXCLAMATION;
    request.code = -1;
    ShowMessageBox(request);
}

// The file the user picks; nothing when the dialog is cancelled.
std::optional<QString> AskFile(FileDialogKind kind)
{
    FileDialogRequest request;
    request.kind = kind;
    request.confirmOverwrite = kind == FileDialogKind::Save;
    const FileDialogResult result = ShowFileDialog(request);
    if (!result.accepted || result.paths.isEmpty())
        return std::nullopt;
    return result.paths.first();
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    errno = 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowFileError(LastError());
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 limit)
{
    errno = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowFileError(LastError());
        return std::nullopt;
    }
    QByteArray bytes = file.read(limit);
    if (file.error() != QFileDevice::NoError) {
        ShowFileError(LastError());
        return std::nullopt;
    }
    return bytes;
}

void WriteInt32(QByteArray& out, int32_t value)
{
    const auto bits = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((bits >> shift) & 0xFF));
}

int32_t ReadInt32(const QByteArray& in, qsizetype at)
{
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | uint8_t(in[at + i]);
    return int32_t(bits);
}

QByteArray BytesOf(const uint8_t* data, int length)
{
    return QByteArray(reinterpret_cast<const char*>(data), length);
}

} // namespace

// ---------------------------------------------------------------- calculator data

int CRZDevice1::PasteTextToCalc(uint8_t* buffer, int capacity, char decimalPoint, bool fromFile)
{
    ResetOnExit reset(m_clipboard);
    if (!buffer || capacity <= 0)
        return 0;
    if (fromFile) {
        if (const std::optional<QString> path = AskFile(FileDialogKind::Open)) {
            const std::optional<QByteArray> bytes = ReadWholeFile(*path, capacity);
            if (!bytes)
                return 0;
            std::memcpy(buffer, bytes->constData(), size_t(bytes->size()));
            return int(bytes->size());
        }
    }
    if (CClipboardString::HasOwnFormat()) {
        std::memset(buffer, 0, size_t(capacity));
        return 0;
    }
    m_clipboard.SetTableMode(false);
    if (!m_clipboard.ReadText())
        return 0;
    return m_clipboard.TextToCalcBytes(buffer, capacity, decimalPoint);
}

bool CRZDevice1::CopyTextFromCalc(const uint8_t* data, int length, char decimalPoint, bool toFile)
{
    ResetOnExit reset(m_clipboard);
    if (!data || length <= 0)
        return false;
    if (toFile) {
        if (const std::optional<QString> path = AskFile(FileDialogKind::Save))
            return WriteWholeFile(*path, BytesOf(data, length));
    }
    m_clipboard.SetTableMode(false);
    m_clipboard.CalcBytesToText(data, length, decimalPoint);
    return PublishClipboardText();
}

bool CRZDevice1::PublishClipboardText()
{
    ClipboardTransaction clipboard;
    clipboard.Empty();
    if (!m_clipboard.WriteText(clipboard) || !m_clipboard.WriteHtml(clipboard) ||
        !m_clipboard.WriteCodeText(clipboard))
        clipboard.Fail();
    return clipboard.Close();
}

// ---------------------------------------------------------------- spreadsheet cells

bool CRZDevice1::ReadCellText(char decimalPoint)
{
    m_clipboard.SetTableMode(true);
    if (!m_clipboard.ReadText())
        return false;
    DelocaliseDecimalPoints(m_clipboard.Text().Text(), char16_t(uint8_t(decimalPoint)), true);
    return true;
}

int CRZDevice1::WriteCellValues(uint8_t* buffer, int capacity, int* columns, int* rows, TableShape* shape)
{
    const std::u16string_view text = m_clipboard.Text().View();
    const TableShape table = ShapeOf(text);
    const int length = ::TextToCalcBytes(text, buffer, capacity, true);
    if (columns)
        *columns = table.columns;
    if (rows)
        *rows = table.rows;
    if (shape)
        *shape = table;
    return length;
}

int CRZDevice1::PasteCellsToCalc(uint8_t* buffer, int capacity, int* columns, int* rows, int* messageCode,
                                 uint8_t* formulaArea, int* formulaCapacity, int* originRow,
                                 int* originColumn, char decimalPoint, bool valuesOnly)
{
    ResetOnExit reset(m_clipboard);
    if (!buffer || capacity <= 0)
        return 0;
    if (CClipboardString::HasOwnFormat()) {
        std::memset(buffer, 0, size_t(capacity));
        return 0;
    }
    if (!ReadCellText(decimalPoint))
        return 0;

    FormulaDataGroup& group = m_clipboard.Formulas();
    SylkDialect dialect = SylkDialect::None;
    if (const std::optional<QByteArray> sylk = ClipboardTransaction::GetData(ClipboardFormat::Sylk)) {
        dialect = SylkDialectOf(sylk->constData(), size_t(sylk->size()));
        if (dialect != SylkDialect::None &&
            !ParseSYLK().Parse(&group, sylk->constData(), uint32_t(sylk->size())))
            dialect = SylkDialect::None;
    }
    std::optional<LinkOrigin> origin;
    if (dialect == SylkDialect::A1) {
        // The office suite's text shows formulas where its cells hold them: the values
        // come from its SYLK data, also when only values are pasted.
        SubstituteFormulaValues(m_clipboard.Text().Text(), group);
        if (const std::optional<QByteArray> link = ClipboardTransaction::GetData(ClipboardFormat::Link))
            origin = ParseLinkOrigin(std::string_view(link->constData(), size_t(link->size())));
        PlaceAtSource(group, origin);
    }

    TableShape shape;
    const int length = WriteCellValues(buffer, capacity, columns, rows, &shape);
    if (valuesOnly) {
        for (int* out : {originRow, originColumn, formulaCapacity, messageCode})
            if (out)
                *out = 0;
        if (formulaArea)
            formulaArea[0] = 0;
        return length;
    }
    const bool knownSource = dialect == SylkDialect::R1C1 || origin.has_value();
    const int result = PasteFormulas(group, dialect, knownSource, m_clipboard.English(), shape, formulaArea,
                                     formulaCapacity, originRow, originColumn);
    if (messageCode)
        *messageCode = result;
    return length;
}

int CRZDevice1::PasteTableToCalc(uint8_t* buffer, int capacity, int* columns, int* rows, bool fromFile)
{
    ResetOnExit reset(m_clipboard);
    if (!buffer || capacity <= 0)
        return 0;
    if (fromFile) {
        if (const std::optional<QString> path = AskFile(FileDialogKind::Open)) {
            const std::optional<QByteArray> bytes = ReadWholeFile(*path, kTableHeaderSize + qint64(capacity));
            if (!bytes || bytes->size() < kTableHeaderSize)
                return 0;
            const int32_t fileColumns = ReadInt32(*bytes, 0);
            const int32_t fileRows = ReadInt32(*bytes, 4);
            if (fileColumns < 1 || fileColumns > kMaxTableCount || fileRows < 1 || fileRows > kMaxTableCount)
                return 0;
            const qsizetype count = bytes->size() - kTableHeaderSize;
            std::memcpy(buffer, bytes->constData() + kTableHeaderSize, size_t(count));
            if (columns)
                *columns = fileColumns;
            if (rows)
                *rows = fileRows;
            return int(count);
        }
    }
    if (CClipboardString::HasOwnFormat()) {
        std::memset(buffer, 0, size_t(capacity));
        return 0;
    }
    if (!ReadCellText('.'))
        return 0;
    return WriteCellValues(buffer, capacity, columns, rows);
}

bool CRZDevice1::CopyCellsFromCalc(const uint8_t* data, int length, int, int, uint8_t* relativeRefs,
                                   const uint8_t* formulaArea, int formulaLength, ExcelString* names,
                                   char decimalPoint, bool valuesOnly)
{
    ResetOnExit reset(m_clipboard);
    if (relativeRefs)
        *relativeRefs = 0;
    if (!data || length <= 0)
        return false;
    m_clipboard.SetTableMode(true);
    m_clipboard.CalcBytesToText(data, length, decimalPoint);
    if (!valuesOnly && names && formulaArea && formulaLength > 0) {
        FormulaDataGroup& group = m_clipboard.Formulas();
        // A conversion that fails as a whole leaves the values as they are.
        if (CollectFormulas(group, formulaArea, formulaLength, names, relativeRefs) && !group.IsEmpty())
            m_clipboard.Text().Assign(RewriteWithFormulas(m_clipboard.Text().View(), group));
    }
    return PublishClipboardText();
}

bool CRZDevice1::CopyTableFromCalc(const uint8_t* data, int length, int columns, int rows, bool toFile)
{
    ResetOnExit reset(m_clipboard);
    if (!data || length <= 0)
        return false;
    if (toFile) {
        if (const std::optional<QString> path = AskFile(FileDialogKind::Save)) {
            QByteArray bytes;
            WriteInt32(bytes, columns);
            WriteInt32(bytes, rows);
            bytes.append(BytesOf(data, length));
            return WriteWholeFile(*path, bytes);
        }
    }
    m_clipboard.SetTableMode(true);
    m_clipboard.CalcBytesToText(data, length, '.');
    return PublishClipboardText();
}

// ---------------------------------------------------------------- characters

int CRZDevice1::TokenToText(uint32_t code, char* text, int textSize)
{
    return ::TokenToText(code, text, textSize);
}

// Between operations the converter's table mode stays as the last one left it.
char16_t CRZDevice1::CalcCharToUnicode(uint32_t code)
{
    return ::CalcCharToUnicode(code, m_clipboard.IsTableMode());
}

uint32_t CRZDevice1::UnicodeToCalcChar(char16_t ch)
{
    return ::UnicodeToCalcChar(ch, m_clipboard.IsTableMode());
}

uint32_t CRZDevice1::SymbolCharToCalcChar(uint8_t ch)
{
    return ::SymbolCharToCalcChar(ch, m_clipboard.IsTableMode());
}

int CRZDevice1::UnicodeToHtmlEntity(char16_t ch, char* text, int textSize)
{
    return ::UnicodeToHtmlEntity(ch, text, textSize);
}
