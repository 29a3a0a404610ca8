// The device's clipboard operations on a fake clipboard: what a copy publishes, what a
// paste reads and in which order, our own formats, the file variants and the cells.
#include "CellFormulas.h"
#include "CharMaps.h"
#include "ExcelStringEnglish.h"
#include "ExchangeTestSupport.h"
#include "FakeClipboard.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "RZDevice1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace exchange;

// These are the formats the tests offer or read. The two code formats are the device's own, and
// the last two carry the office suite's SYLK and link data.
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kPlainText = QStringLiteral("text/plain");
const QString kRtf = QStringLiteral("text/rtf");
const QString kCodeText = QStringLiteral("application/x-qelvo-code-text");
const QString kCodeSheet = QStringLiteral("application/x-qelvo-code-spread-sheet");
const QString kSylk = QStringLiteral("application/x-openoffice-sylk;windows_formatname=\"Sylk\"");
const QString kLink = QStringLiteral("application/x-openoffice-link;windows_formatname=\"Link\"");

// The calculator bytes of one character, as hexadecimal text.
std::string CodeHex(char16_t ch)
{
    // The code is one or two bytes held in a uint32_t. A value above 0xFF puts its high byte
    // first, so the expectations match the pasted bytes.
    const uint32_t code = UnicodeToCalcChar(ch, false);
    std::string bytes;
    if (code > 0xFF)
        bytes.push_back(char(code >> 8));
    bytes.push_back(char(code & 0xFF));
    return Hex(bytes);
}

class DeviceClipboard : public ::testing::Test {
protected:
    // With toFile set, the bytes go to a file picked through the fake dialogs instead of the
    // clipboard.
    bool Copy(const std::string& bytes, char decimalPoint = '.', bool toFile = false)
    {
        return m_device.CopyTextFromCalc(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()),
                                         decimalPoint, toFile);
    }

    // A paste into a buffer of capacity bytes with guard bytes after it: the result and
    // the bytes up to the first zero.
    struct Pasted {
        int result = 0;
        std::string bytes;
        std::string buffer;
    };
    Pasted Paste(int capacity = 64, char decimalPoint = '.', bool fromFile = false)
    {
        Pasted pasted;
        pasted.buffer.assign(size_t(capacity) + 4, '\x5A');
        auto* buffer = reinterpret_cast<uint8_t*>(pasted.buffer.data());
        pasted.result = m_device.PasteTextToCalc(buffer, capacity, decimalPoint, fromFile);
        EXPECT_EQ(pasted.buffer.substr(size_t(capacity)), "\x5A\x5A\x5A\x5A") << "written past the buffer";
        // The buffer is cut back to the capacity before c_str. bytes holds what comes before the
        // first zero inside it, while buffer keeps every byte, zeros included.
        pasted.buffer.resize(size_t(capacity));
        pasted.bytes = pasted.buffer.c_str();
        return pasted;
    }

    QString TempPath(const QString& name) const { return m_dir.filePath(name); }

    FakeClipboard m_clipboard;
    FakeFileDialogs m_dialogs;
    FakeMessageBoxes m_boxes;
    QTemporaryDir m_dir;
    // Declared after the fakes, so it is built after them and destroyed before them.
    CRZDevice1 m_device;
};

TEST_F(DeviceClipboard, ACopyPublishesTextHtmlAndTheCalculatorBytes)
{
    // ',' is the decimal character, but "sin 2" is no plain number, so the text is unchanged. The
    // code format holds the bytes plus a zero, three in all.
    ASSERT_TRUE(Copy(Bytes("81 32"), ','));
    EXPECT_EQ(m_clipboard.PublishCount(), 1);
    EXPECT_EQ(m_clipboard.Bytes(kUtf8Text), "sin 2");
    EXPECT_EQ(m_clipboard.Bytes(kPlainText), "sin 2");
    const QByteArray html = m_clipboard.Bytes(QStringLiteral("text/html"));
    EXPECT_TRUE(html.startsWith("<html>\r\n<head>\r\n<meta charset=\"utf-8\"><style>")) << html.constData();
    EXPECT_TRUE(html.contains("<!--StartFragment-->\r\nsin&#160;2\r\n<!--EndFragment-->"));
    EXPECT_EQ(m_clipboard.Bytes(kCodeText), QByteArray("\x81\x32\0", 3));

    // The calculator's own data is never pasted back through the clipboard.
    const Pasted pasted = Paste(8);
    // The paste returns 0 and still clears all eight bytes of the buffer.
    EXPECT_EQ(pasted.result, 0);
    EXPECT_EQ(pasted.buffer, std::string(8, '\0'));
}

TEST_F(DeviceClipboard, ARefusedCopyLeavesTheClipboardAlone)
{
    m_clipboard.Offer(kPlainText, "old");
    // The next publish is refused. The copy returns false, and the old plain text stays the only
    // format.
    m_clipboard.RefusePublishes(1);
    EXPECT_FALSE(Copy(Bytes("31")));
    EXPECT_EQ(m_clipboard.Formats(), QStringList{kPlainText});
    // Only one publish was refused, yet the count stays 0, so an empty copy is rejected without
    // publishing.
    EXPECT_FALSE(Copy(""));
    EXPECT_EQ(m_clipboard.PublishCount(), 0);
}

TEST_F(DeviceClipboard, DecimalCharactersTravelBothWays)
{
    ASSERT_TRUE(Copy(Bytes("31 2E 35"), ','));
    EXPECT_EQ(m_clipboard.Bytes(kUtf8Text), "1,5");
    m_clipboard.Clear();
    m_clipboard.Offer(kUtf8Text, "1,5");
    // Going back, "1,5" with ',' as the decimal character gives the bytes of "1.5", length 3.
    const Pasted pasted = Paste(64, ',');
    EXPECT_EQ(pasted.result, 3);
    EXPECT_EQ(Hex(pasted.bytes), "31 2E 35");
}

TEST_F(DeviceClipboard, TextComesFromUtf8ThenRichTextThenPlainText)
{
    struct Offer {
        QString type;
        QByteArray bytes;
    };
    struct Case {
        const char* what;
        std::vector<Offer> offers;
        std::string bytes;
    };
    const std::string acute = CodeHex(u'\u00E9');
    // The order is UTF-8 text first, then plain text that decodes as UTF-8, then RTF, then plain
    // text read as Windows-1252. A lone LF becomes 0D. An empty UTF-8 text gives nothing, and the
    // plain "C" offered with it is not used either.
    const Case cases[] = {
        {"UTF-8 first", {{kRtf, "{\\rtf1 B}"}, {kPlainText, "C"}, {kUtf8Text, "A"}}, "41"},
        {"plain text that is UTF-8", {{kRtf, "{\\rtf1 B}"}, {kPlainText, "\xC3\xA9"}}, acute},
        {"rich text before other plain text", {{kPlainText, "\xE9"}, {kRtf, "{\\rtf1 B}"}}, "42"},
        {"plain text as Windows-1252", {{kPlainText, "\xE9"}}, acute},
        {"a lone line feed", {{kUtf8Text, "a\nb"}}, "61 0D 62"},
        {"an empty text is no text", {{kUtf8Text, ""}, {kPlainText, "C"}}, ""},
    };
    for (const Case& c : cases) {
        m_clipboard.Clear();
        for (const Offer& offer : c.offers)
            m_clipboard.Offer(offer.type, offer.bytes);
        const Pasted pasted = Paste();
        // A zero result means nothing was pasted, so it is compared as an empty string.
        EXPECT_EQ(pasted.result ? Hex(pasted.bytes) : "", c.bytes) << c.what;
    }
    m_clipboard.Clear();
    EXPECT_EQ(Paste().result, 0) << "an empty clipboard";
}

TEST_F(DeviceClipboard, RichTextKeepsSymbolsAndUnicode)
{
    struct Case {
        const char* what;
        QByteArray rtf;
        std::string bytes;
    };
    const Case cases[] = {
        {"a Symbol character",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 SYMBOL;}}\\f0 b\\f1 a\\f0 b\\par c}",
         "62 E6 40 62 0D 63"},
        {"a character beyond the code page", "{\\rtf1\\ansi\\uc1 \\u945?x}", "E6 40 78"},
        {"bytes of another symbol face", "{\\rtf1\\ansi{\\fonttbl{\\f2\\fcharset2 Wingdings;}}\\f2 \\'e9}",
         CodeHex(u'\u00E9')},
        {"a tab outside table mode", "{\\rtf1 a\\tab b\\line c}", "61 D8 62 0D 63"},
    };
    for (const Case& c : cases) {
        m_clipboard.Clear();
        m_clipboard.Offer(kRtf, c.rtf);
        EXPECT_EQ(Hex(Paste().bytes), c.bytes) << c.what;
    }
}

TEST_F(DeviceClipboard, APasteCountsWhatDidNotFit)
{
    m_clipboard.Offer(kUtf8Text, "0123456789");
    // Ten characters into four bytes: three fit before the zero, and the result is the full
    // length, 10.
    const Pasted cut = Paste(4);
    EXPECT_EQ(cut.result, 10);
    EXPECT_EQ(cut.bytes, "012");
    m_clipboard.Offer(kUtf8Text, "ABCD");
    EXPECT_EQ(Paste(4).result, 4) << "the capacity itself means cut";
    uint8_t none = 0;
    // A null buffer or a negative capacity returns 0.
    EXPECT_EQ(m_device.PasteTextToCalc(nullptr, 8, '.', false), 0);
    EXPECT_EQ(m_device.PasteTextToCalc(&none, -1, '.', false), 0);
}

TEST_F(DeviceClipboard, FileVariantsReportTheirErrors)
{
    const QString file = TempPath("data.bin");
    // The queued answer accepts the next file dialog with this path.
    m_dialogs.QueueAccept({file});
    ASSERT_TRUE(Copy(Bytes("81 32"), '.', true));
    EXPECT_EQ(m_clipboard.PublishCount(), 0) << "a file instead of the clipboard";
    EXPECT_EQ(m_dialogs.Last().kind, FileDialogKind::Save);
    EXPECT_TRUE(m_dialogs.Last().confirmOverwrite);
    m_dialogs.QueueAccept({file});
    // Read back into one byte, the result is 1 and only 81 is stored; no zero is written when the
    // capacity is full.
    const Pasted read = Paste(1, '.', true);
    EXPECT_EQ(read.result, 1) << "at most the capacity";
    EXPECT_EQ(Hex(read.buffer), "81");

    // A path in a missing directory makes the save fail. It shows one message box with code -1 and
    // returns false.
    m_dialogs.QueueAccept({TempPath("missing/data.bin")});
    EXPECT_FALSE(Copy(Bytes("31"), '.', true)) << "an error is no success";
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(m_boxes.Last().code, -1);
    EXPECT_TRUE(m_boxes.Last().text.startsWith('\n'));
    EXPECT_TRUE(m_boxes.Last().text.endsWith(QStringLiteral("(2)\n"))) << m_boxes.Last().text.toStdString();
    m_dialogs.QueueAccept({TempPath("missing/data.bin")});
    // Reading the same missing file returns 0 and shows a second box.
    EXPECT_EQ(Paste(8, '.', true).result, 0);
    EXPECT_EQ(m_boxes.Requests().size(), 2u);

    // Cancelling the dialog falls back to the clipboard and counts as success.
    m_dialogs.QueueCancel();
    ASSERT_TRUE(Copy(Bytes("31"), '.', true));
    EXPECT_EQ(m_clipboard.PublishCount(), 1) << "cancelled: the clipboard after all";
}

TEST_F(DeviceClipboard, TableFilesHoldTheirCountsLittleEndian)
{
    const QString file = TempPath("table.bin");
    const std::string data = Bytes("31 09 32");
    m_dialogs.QueueAccept({file});
    // The arguments are 3 data bytes, 2 columns and 0x103 rows. The file stores columns, then
    // rows, as four-byte little-endian counts in front of the data: 02 00 00 00 and 03 01 00 00.
    ASSERT_TRUE(m_device.CopyTableFromCalc(reinterpret_cast<const uint8_t*>(data.data()), 3, 2, 0x103, true));
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(Hex(stored.readAll().toStdString()), "02 00 00 00 03 01 00 00 31 09 32");
    stored.close();

    uint8_t buffer[8] = {};
    int columns = 0, rows = 0;
    m_dialogs.QueueAccept({file});
    EXPECT_EQ(m_device.PasteTableToCalc(buffer, 8, &columns, &rows, true), 3);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(rows, 0x103);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The rejected files have fewer than eight header bytes, zero columns, or a row count of
    // 0x10000 (bytes 00 00 01 00).
    const Case bad[] = {
        {"shorter than the counts", QByteArray("\x02\0\0\0\x03\0\0", 7)},
        {"no columns", QByteArray("\0\0\0\0\x03\0\0\0x", 9)},
        {"too many rows", QByteArray("\x01\0\0\0\0\0\x01\0x", 9)},
    };
    for (const Case& c : bad) {
        QFile write(file);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(c.bytes);
        write.close();
        m_dialogs.QueueAccept({file});
        EXPECT_EQ(m_device.PasteTableToCalc(buffer, 8, &columns, &rows, true), 0) << c.what;
    }
}

TEST_F(DeviceClipboard, CellCopyPutsFormulasInTheirCells)
{
    ExcelStringEnglish english;
    const std::string values = Bytes("37 09 32 0D 33");                           // 7, 2 / 3
    const std::string formulas = Bytes("3D 41 31 89 42 31 09 0D 3D 24 41 24 31"); // =A1+B1, / =$A$1
    // names spells formula text. With null names or valuesOnly the copy carries values alone.
    auto copy = [&](ExcelString* names, bool valuesOnly, uint8_t* relative) {
        return m_device.CopyCellsFromCalc(reinterpret_cast<const uint8_t*>(values.data()), int(values.size()),
                                          0, 0, relative, reinterpret_cast<const uint8_t*>(formulas.data()),
                                          int(formulas.size()), names, '.', valuesOnly);
    };
    uint8_t relative = 7;
    ASSERT_TRUE(copy(&english, false, &relative));
    EXPECT_EQ(relative, 1);
    // Formula cells take the place of their values. The area's carriage returns become LF in the
    // UTF-8 text, while the HTML holds a table; the code format still carries the value bytes plus
    // a zero.
    EXPECT_EQ(m_clipboard.Bytes(kUtf8Text), "=A1+B1\t2\n=$A$1");
    EXPECT_TRUE(
        m_clipboard.Bytes(QStringLiteral("text/html"))
            .contains(
                "<table>\r\n<tr><td>=A1+B1</td><td>2</td></tr>\r\n<tr><td>=$A$1</td></tr>\r\n</table>"));
    EXPECT_EQ(m_clipboard.Bytes(kCodeText), QByteArray::fromStdString(values + '\0'));

    ASSERT_TRUE(copy(nullptr, false, &relative));
    // Without names relative goes back to 0, and the text shows only values.
    EXPECT_EQ(relative, 0);
    EXPECT_EQ(m_clipboard.Bytes(kUtf8Text), "7\t2\n3");
    ASSERT_TRUE(copy(&english, true, &relative));
    EXPECT_EQ(m_clipboard.Bytes(kUtf8Text), "7\t2\n3");
}

class CellPaste : public DeviceClipboard {
protected:
    struct Result {
        int length = 0;
        int columns = -1, rows = -1, message = -1, originRow = -1, originColumn = -1, capacity = -1;
        std::string values;
        std::string formulas;
    };
    // Values go into a guarded buffer of capacity bytes and formulas into a guarded area of 0x1000
    // bytes. The area capacity goes in as its size and comes back as the bytes used. Outputs start
    // at -1 so a test can see which ones the paste set.
    Result PasteCells(bool valuesOnly = false, bool withArea = true, int capacity = 512)
    {
        Result r;
        std::string buffer(size_t(capacity) + 4, '\x5A');
        std::string area(0x1000 + 4, '\x5A');
        r.capacity = 0x1000;
        r.length = m_device.PasteCellsToCalc(reinterpret_cast<uint8_t*>(buffer.data()), capacity, &r.columns,
                                             &r.rows, &r.message,
                                             withArea ? reinterpret_cast<uint8_t*>(area.data()) : nullptr,
                                             &r.capacity, &r.originRow, &r.originColumn, '.', valuesOnly);
        EXPECT_EQ(buffer.substr(size_t(capacity)), "\x5A\x5A\x5A\x5A");
        EXPECT_EQ(area.substr(0x1000), "\x5A\x5A\x5A\x5A");
        r.values = buffer.c_str();
        r.formulas = area.c_str();
        return r;
    }
    void OfferOfficeRange()
    {
        m_clipboard.Offer(kUtf8Text, Fixture("libreoffice_a1c5.txt"));
        m_clipboard.Offer(kSylk, Fixture("libreoffice_a1c5.slk"));
        m_clipboard.Offer(kLink, Fixture("libreoffice_a1c5.link"));
    }
};

TEST_F(CellPaste, TheOfficeRangeComesWithValuesAndFormulas)
{
    OfferOfficeRange();
    const Result r = PasteCells();
    EXPECT_EQ(r.columns, 3);
    EXPECT_EQ(r.rows, 5);
    EXPECT_EQ(r.message, kFormulaPasteOk);
    EXPECT_EQ(r.originRow, 1);
    EXPECT_EQ(r.originColumn, 1);
    // Values: the formula cells show their results.
    EXPECT_EQ(r.values.substr(0, 7), "3\t4\t7\r2");
    EXPECT_EQ(r.length, int(r.values.size()));
    // The reported capacity is the formula table plus its zero.
    EXPECT_EQ(r.capacity, int(r.formulas.size()) + 1);
    // The formula area has every cell, so the two value cells in front of C1's formula are bare
    // tabs.
    EXPECT_EQ(Hex(r.formulas.substr(0, 8)), "09 09 3D 41 31 89 42 31");

    // Only values: the same values, no formula outputs, and no formula area needed.
    const Result values = PasteCells(true, false);
    EXPECT_EQ(values.values, r.values);
    EXPECT_EQ(values.message, 0);
    EXPECT_EQ(values.capacity, 0);
    EXPECT_EQ(values.originRow, 0);
}

TEST_F(CellPaste, ACellWhoseFormulaDoesNotConvertTakesTheValueTheCopyCarries)
{
    // One cell at A1 of the source sheet, as the office suite copies it with its formulas
    // display option on: its text shows the formula, its SYLK record carries the value.
    struct Case {
        const char* shown;
        const char* record;
        const char* value;
        int message;
        const char* formula; // the calculator bytes of a converted formula
    };
    // Array formulas (R and C with M), a cell inside an array (I), LEN, references to other
    // sheets, broken references and concatenation do not convert, and the value comes from the
    // record's K field. Only the plain 1+2 converts.
    const Case cases[] = {
        {"{=LEN(B2:B3)}", "C;X1;Y1;K6;R1;C1;MLEN(B2:B3)", "6", kFormulaPasteNotConverted, ""},
        {"{=LEN(B2:B3)}", "C;X1;Y1;K11;I;R1;C1", "11", kFormulaPasteNotConverted, ""}, // inside the array
        {"=LEN(B3)", "C;X1;Y1;K3;ELEN(B3)", "3", kFormulaPasteNotConverted, ""},
        {"=$#REF!.A1*2", "C;X1;Y1;K10;E$#REF!.A1*2", "10", kFormulaPasteNotConverted, ""},
        {"=$Sheet1.B1*2", "C;X1;Y1;K8;E$Sheet1.B1*2", "8", kFormulaPasteNotConverted, ""},
        {"=B2&\"x\"", "C;X1;Y1;K\"abx\";EB2&\"x\"", "abx", kFormulaPasteNotConverted, ""},
        {"=1+2", "C;X1;Y1;K3;E1+2", "3", kFormulaPasteOk, "31 89 32"},
        {"{=1+2}", "C;X1;Y1;K3;R1;C1;M1+2", "3", kFormulaPasteNotConverted, ""},
    };
    for (const Case& c : cases) {
        m_clipboard.Clear();
        m_clipboard.Offer(kUtf8Text, QByteArray(c.shown) + '\n');
        m_clipboard.Offer(kSylk, QByteArray("ID;PCALCOOO32\n") + c.record + "\nE\n");
        // The link's zero-separated fields give Sheet1.A1:A1 as the source range.
        m_clipboard.Offer(kLink, QByteArray("soffice\0doc\0Sheet1.A1:A1\0calc:extref\0\0", 38));
        const Result r = PasteCells();
        EXPECT_EQ(r.values, c.value) << c.record;
        EXPECT_EQ(r.message, c.message) << c.record;
        // substr(1) skips the formula's leading "=" before the comparison.
        EXPECT_EQ(r.formulas.empty() ? "" : Hex(r.formulas.substr(1)), c.formula) << c.record;
        EXPECT_EQ(PasteCells(true).values, c.value) << "values only: " << c.record;
    }
}

TEST_F(CellPaste, OwnFormatsAndMissingTextGiveNothing)
{
    m_clipboard.Offer(kCodeSheet, "x");
    m_clipboard.Offer(kUtf8Text, "1");
    // The device's own sheet format blocks the paste even with text present. The length is 0 and
    // no output is touched, so columns stays -1.
    const Result own = PasteCells(false, true, 6);
    EXPECT_EQ(own.length, 0);
    EXPECT_EQ(own.values, "");
    EXPECT_EQ(own.columns, -1) << "nothing else set";
    m_clipboard.Clear();
    EXPECT_EQ(PasteCells().length, 0);
}

TEST_F(CellPaste, TableModeOutlivesTheOperation)
{
    m_clipboard.Offer(kUtf8Text, "1\t2\n3");
    const Result r = PasteCells();
    // The second row is padded to two columns, and the LF becomes 0D.
    EXPECT_EQ(Hex(r.values), "31 09 32 0D 33 09");
    EXPECT_EQ(r.message, kFormulaPasteOk) << "no SYLK: nothing to convert";
    EXPECT_EQ(r.capacity, 0);
    // After a cell paste the device stays in table mode, mapping tab to 9 both ways, until the
    // next plain Paste switches it back.
    EXPECT_EQ(m_device.CalcCharToUnicode(9), u'\t');
    EXPECT_EQ(m_device.UnicodeToCalcChar(u'\t'), 9u);
    Paste();
    EXPECT_NE(m_device.UnicodeToCalcChar(u'\t'), 9u);
}

} // namespace
