/*
 * Tests the key-log file format end to end: header checks on open, damaged files, the signature
 * sniff, header text fields, the size-limited memory file and byte-level round trips. Files are
 * built with KeyLogFile, written to the fixture's folder and opened through the manager. Outcomes
 * are read from the requested message-box codes. Table-driven tests clear the boxes and close and
 * settle each opened document, so every case starts with none open. The memory file's length limit
 * is static, so tests that set it put it back to 0 before any assertion can return early.
 */
#include "DocumentFixture.h"
#include "documents/Archive.h"
#include "keylog/CSubFile.h"

#include <QDir>
#include <QtEndian>
#include <random>
#include <sys/stat.h>

using KeyLogFileFormat = DocumentFixture;

namespace {

// A one-record RTF text for places where a record's content does not matter.
const QByteArray kRecordText = RecordRtf("1+2");

} // namespace

TEST_F(KeyLogFileFormat, LoadChecksWarnAmendOrRefuse)
{
    // Each case gives a header change, the host's update mode, the box codes expected in order,
    // whether the file opens, and the title and OS text the document then holds.
    struct Case {
        const char* name;
        std::function<void(KeyLogHeader&)> amend;
        bool updateMode;
        std::vector<int> codes;
        bool opens;
        QByteArray titleAfter;
        QByteArray osAfter;
    };
    // title and os build header amenders, so cases can also combine them, as below.
    const auto title = [](const char* text) {
        return [=](KeyLogHeader& h) { KeyLogHeader::SetField(h.modelTitle, text); };
    };
    const auto os = [](const char* text) {
        return [=](KeyLogHeader& h) { KeyLogHeader::SetField(h.osVersion, text); };
    };
    // With host OS 01.40.0200, a file's 01.40.9999 shares the first five characters, so no box
    // appears and the file's text is kept. In update mode even a different OS text is kept without
    // a box.
    const Case cases[] = {
        {"signature", [](KeyLogHeader& h) { h.signature[15] = 1; }, false, {2}, false, {}, {}},
        {"version", [](KeyLogHeader& h) { h.version[3] = 'X'; }, false, {3}, false, {}, {}},
        {"no records", [](KeyLogHeader& h) { h.recordCount = 0; }, false, {4}, false, {}, {}},
        {"current past the end after a warning",
         [&](KeyLogHeader& h) {
             title("Other")(h);
             // With one record written, index 1 is one past the end; the title mismatch's code
             // still comes before the refusal's.
             h.currentRecord = 1;
         },
         false,
         {71, 4},
         false,
         {},
         {}},
        {"negative current", [](KeyLogHeader& h) { h.currentRecord = -1; }, false, {4}, false, {}, {}},
        {"other model", title("Other"), false, {71}, true, "Lumbra", "01.40.0200"},
        {"no OS text", os(""), false, {72}, true, "Lumbra", "01.40.0200"},
        {"same first five OS characters", os("01.40.9999"), false, {}, true, "Lumbra", "01.40.9999"},
        {"other OS", os("02.00.0000"), false, {71}, true, "Lumbra", "01.40.0200"},
        {"other model, no OS text: the OS step decides",
         [&](KeyLogHeader& h) {
             title("Other")(h);
             // With the OS text empty, only the OS code appears and no title code, yet the title
             // is still replaced by the host's.
             os("")(h);
         },
         false,
         {72},
         true,
         "Lumbra",
         "01.40.0200"},
        {"update mode keeps the file's OS text", os("02.00.0000"), true, {}, true, "Lumbra", "02.00.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        // The host outlives the loop, so the mode is set for every case.
        host.updateMode = c.updateMode;
        const QString path = Write("check.v1k", KeyLogFile({{"Data1", kRecordText}}, 0, c.amend));
        CTestKeyLogDoc* document = OpenKeyLog(path);
        EXPECT_EQ(Codes(), c.codes);
        // ASSERT so a wrongly refused document is not used below; a refused file also leaves no
        // document in the template.
        ASSERT_EQ(document != nullptr, c.opens);
        EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), c.opens ? 1 : 0);
        if (document) {
            EXPECT_EQ(KeyLogHeader::FieldText(document->m_Header.modelTitle), c.titleAfter);
            EXPECT_EQ(KeyLogHeader::FieldText(document->m_Header.osVersion), c.osAfter);
            // The amended title is what a save writes.
            ASSERT_TRUE(document->DoSave(Path("saved.v1k")));
            // Bytes 32 to 37 of the saved file hold the model title's first six bytes, the length
            // of each expected title.
            EXPECT_EQ(Read(Path("saved.v1k")).mid(32, 6), c.titleAfter);
            document->OnCloseDocument();
            Settle();
        }
    }
}

TEST_F(KeyLogFileFormat, DamagedFilesFailAsAReadError)
{
    const QByteArray good = KeyLogFile({{"Data1", kRecordText}, {"Data2", kRecordText}});
    // One record declared and one there, so only its length can be at fault.
    const QByteArray one = KeyLogFile({{"Data1", kRecordText}});
    // Keeps the header and name from the one-record file, then a chosen length before the
    // unchanged text, so only the length disagrees with the bytes after it.
    const auto withLength = [&](int32_t length) {
        QByteArray file = one.left(KeyLogHeader::kSize + 256);
        file += QByteArray(reinterpret_cast<const char*>(&length), 4);
        return file + kRecordText;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // kSize + 100 ends inside the 256-byte name, and kSize + 258 keeps two of the four length
    // bytes. -1 and 0x7FFFFFFF are lengths no file here can hold. A count of 1000 runs out of
    // bytes after the first record.
    const Case cases[] = {
        {"header one byte short", good.left(339)},
        {"name cut off", good.left(KeyLogHeader::kSize + 100)},
        {"length cut off", good.left(KeyLogHeader::kSize + 258)},
        {"text cut off", good.left(good.size() - 10)},
        {"negative length", withLength(-1)},
        {"length past the file", withLength(0x7FFFFFFF)},
        {"more records than the file holds",
         KeyLogFile({{"Data1", kRecordText}}, 0, [](KeyLogHeader& h) { h.recordCount = 1000; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        EXPECT_EQ(OpenKeyLog(Write("damaged.v1k", c.bytes)), nullptr);
        // Every kind of damage ends in the same single box, with the file's path as its first
        // insert and no document left.
        ASSERT_EQ(Codes(), std::vector<int>{49});
        EXPECT_EQ(boxes.Last().insert1, Path("damaged.v1k"));
        EXPECT_EQ(KeyLogTemplate()->GetDocumentCount(), 0);
        Settle();
    }
    // Bytes after the last record do not matter.
    EXPECT_NE(OpenKeyLog(Write("trailing.v1k", good + "junk")), nullptr);
}

TEST_F(KeyLogFileFormat, SignatureTestNeedsSixteenBytesOfARegularFile)
{
    // The signature constant plus three zero bytes fills exactly the sixteen bytes the check
    // compares.
    const QByteArray signature = QByteArray(KeyLogHeader::kSignature) + QByteArray(3, '\0');
    ASSERT_EQ(signature.size(), 16);
    // mkfifo makes a named pipe; with the folder it gives paths that exist but are not regular
    // files.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo.v1k")).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.v1k");
    struct Case {
        QString path;
        bool isKeyLog;
    };
    // Fifteen correct bytes are too few. A file with a corrupt version still counts, so only the
    // signature bytes decide. Folders, pipes and missing paths are refused.
    const Case cases[] = {
        {Write("short.v1k", signature.left(15)), false},
        {Write("exact.v1k", signature), true},
        {Write("version.v1k", KeyLogFile({{"Data1", {}}}, 0, [](KeyLogHeader& h) { h.version[0] = 'X'; })),
         true},
        {Write("other.v1k", "QELVO_KEY_LOG\0\0X"), false},
        {Path("folder.v1k"), false},
        {Path("fifo.v1k"), false},
        {Path("missing.v1k"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTestKeyLogDoc::IsKeyLogFile(c.path), c.isKeyLog) << c.path.toStdString();
}

TEST_F(KeyLogFileFormat, HeaderTextFieldsStopAtTheirEnds)
{
    KeyLogHeader header;
    // Filled completely, so no zero ends either field early.
    header.modelTitle.fill('T');
    header.osVersion.fill('9');
    const auto bytes = header.ToBytes();
    const KeyLogHeader read = KeyLogHeader::FromBytes(bytes);
    // No terminating zero anywhere: each text is its whole field, nothing beyond.
    EXPECT_EQ(KeyLogHeader::FieldText(read.modelTitle), QByteArray(240, 'T'));
    EXPECT_EQ(KeyLogHeader::FieldText(read.osVersion), QByteArray(16, '9'));
}

TEST_F(KeyLogFileFormat, MemoryFileRefusesToGrowPastItsLimit)
{
    CSubFile file;
    file.Write("abc", 3);
    // Three bytes held under a limit of five: writing three more would reach six, so the write
    // throws and the data stays as it was.
    CSubFile::SetLengthLimitForTesting(5);
    EXPECT_THROW(file.Write("def", 3), std::bad_alloc);
    CSubFile::SetLengthLimitForTesting(0);
    EXPECT_EQ(file.Data(), "abc");
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 2), 2u);
    // After reading two bytes the position is 2; the write lands at the end, giving abcde, and
    // reading from 2 returns cde.
    file.Write("de", 2); // appends whatever the read position
    EXPECT_EQ(file.Read(buffer, 8), 3u);
    EXPECT_EQ(QByteArray(buffer, 3), "cde");
    file.Close();
    // Closing discards the content.
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(KeyLogFileFormat, ARecordTooLargeForMemoryLoadsEmptyAndTheRestStaysAligned)
{
    const QByteArray big = RecordRtf(QByteArray(4000, 'x').constData());
    const QString path =
        Write("big.v1k", KeyLogFile({{"Data1", kRecordText}, {"Big", big}, {"Data3", kRecordText}}));
    // The limit lies below the big record's length and above the others; it is reset before the
    // ASSERT so a failure cannot leave it set.
    CSubFile::SetLengthLimitForTesting(1000);
    CTestKeyLogDoc* document = OpenKeyLog(path);
    CSubFile::SetLengthLimitForTesting(0);
    ASSERT_NE(document, nullptr);
    // One box for the dropped text, and the file still opens with all three records.
    EXPECT_EQ(Codes(), std::vector<int>{6});
    ASSERT_EQ(document->GetRecordCount(), 3);
    EXPECT_EQ(document->GetRecordName(1), "Big");
    EXPECT_EQ(document->m_arRecords[1]->text.GetLength(), 0u);
    EXPECT_EQ(document->GetRecordName(2), "Data3");
    // The record after the big one reads intact, so the loader moved past the skipped text by its
    // stored length.
    EXPECT_EQ(document->m_arRecords[2]->text.Data(), kRecordText);
}

namespace {

// Texts as a Windows rich edit control streams them: generator, language words, keys
// in byte faces, accented letters, tabs and paragraphs.
QByteArray WindowsStyleText(std::mt19937& random)
{
    // Of the ten values, six pick a fixed fragment and four fall to the default, so the arithmetic
    // text turns up about 40% of the time.
    std::uniform_int_distribution<int> pick(0, 9);
    QByteArray body;
    const int pieces = 1 + int(random() % 12);
    for (int i = 0; i < pieces; ++i) {
        switch (pick(random)) {
        case 0:
            body += "\\par\r\n";
            break;
        case 1:
            body += "\\f1\\'a4\\'8b\\f0 ";
            break;
        case 2:
            body += "\\f2 O\\f0 ";
            break;
        case 3:
            body += "caf\\'e9 ";
            break;
        case 4:
            body += "\\tab ";
            break;
        case 5:
            body += "\\lang1031 note ";
            break;
        default:
            body += "1+2=3 ";
            break;
        }
    }
    // The font table declares f1 and f2 with faces the fake device treats as key fonts; f1 uses
    // charset 2, so its hex escapes are byte glyphs.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}"
           "{\\f1\\fnil\\fcharset2 DZW01;}{\\f2\\fnil\\fcharset0 DZW03;}}\r\n{\\colortbl "
           ";\\red0\\green0\\blue0;}\r\n"
           "{\\*\\generator Editor 5.41;}\\viewkind4\\uc1\\pard\\cf1\\lang1033\\f0\\fs48 " +
           body + "\\par\r\n}\r\n";
}

QByteArray RandomName(std::mt19937& random)
{
    QByteArray name;
    // Names of 1 to 40 bytes, each 1 to 255, never zero: a zero would end the name early inside
    // its zero-padded field.
    const int length = 1 + int(random() % 40);
    for (int i = 0; i < length; ++i)
        name += char(1 + random() % 255);
    return name;
}

QByteArray Serialized(CTestKeyLogDoc* document)
{
    // Stores through an archive into a memory file, so no file touches the disk.
    CSubFile file;
    Archive ar(&file, Archive::store, document);
    document->Serialize(ar);
    return file.Data();
}

void Deserialize(CTestKeyLogDoc* document, const QByteArray& bytes)
{
    CSubFile file;
    // Writing leaves the read position at 0, so loading starts from the first byte.
    file.Write(bytes.constData(), uint32_t(bytes.size()));
    Archive ar(&file, Archive::load, document);
    document->Serialize(ar);
}

} // namespace

TEST_F(KeyLogFileFormat, SaveAndReloadKeepEveryRecord)
{
    CTestKeyLogDoc* document = NewKeyLog();
    ASSERT_NE(document, nullptr);
    // A fixed seed makes a failing round reproducible.
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<RecordSpec> records(1 + random() % 5);
        for (RecordSpec& record : records) {
            record.name = RandomName(random);
            record.text = random() % 4 == 0 ? QByteArray() : WindowsStyleText(random);
        }
        const int current = int(random() % records.size());
        const QByteArray original = KeyLogFile(records, current);
        // One document is reloaded every round, so loading must replace all its records and the
        // current index.
        Deserialize(document, original);
        const QString shown = Edit(document).GetText();

        // The current record is written back from the edit, so for it only the shown text is
        // compared; names and every other text must match byte for byte.
        const QByteArray saved = Serialized(document);
        Deserialize(document, saved);
        ASSERT_EQ(document->GetRecordCount(), int(records.size()));
        EXPECT_EQ(document->m_nCurRecord, current);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(document->m_arRecords[i]->NameBytes(), records[i].name);
            if (int(i) != current)
                EXPECT_EQ(document->m_arRecords[i]->text.Data(), records[i].text);
        }
        EXPECT_EQ(Edit(document).GetText(), shown);
        // A second save of the reloaded document repeats the first save's bytes exactly.
        EXPECT_EQ(Serialized(document), saved);
        EXPECT_TRUE(boxes.Requests().empty());
    }
}

TEST_F(KeyLogFileFormat, WindowsMadeFileKeepsItsUntouchedRecords)
{
    // DOCUMENT_FIXTURES names the folder of stored test files.
    QFile fixture(QStringLiteral(DOCUMENT_FIXTURES "/windows_style.v1k"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();
    const QString path = Write("windows.v1k", original);
    CTestKeyLogDoc* document = OpenKeyLog(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(boxes.Requests().empty());
    ASSERT_EQ(document->GetRecordCount(), 3);
    EXPECT_EQ(document->m_arRecords[1]->NameBytes(), "Caf\xe9 log");
    const int current = document->m_nCurRecord;

    ASSERT_TRUE(document->DoSave(Path("copy.v1k")));
    const QByteArray saved = Read(Path("copy.v1k"));
    // Signature to current index unchanged; then every record but the current one.
    EXPECT_EQ(saved.left(296), original.left(296));
    qsizetype at = KeyLogHeader::kSize;
    qsizetype savedAt = KeyLogHeader::kSize;
    for (int i = 0; i < 3; ++i) {
        // A record's length is the 4 little-endian bytes after its 256-byte name, so each record
        // spans 260 + length bytes.
        const auto length = [](const QByteArray& bytes, qsizetype offset) {
            return qsizetype(qFromLittleEndian<int32_t>(bytes.constData() + offset + 256));
        };
        const qsizetype n = length(original, at);
        const qsizetype savedN = length(saved, savedAt);
        // The current record is rewritten from the edit and may change length, so each file is
        // walked with its own offset and only the other records are compared.
        if (i != current)
            EXPECT_EQ(saved.mid(savedAt, 260 + savedN), original.mid(at, 260 + n)) << "record " << i;
        at += 260 + n;
        savedAt += 260 + savedN;
    }
    // The walk ends exactly at the file's end, so nothing follows the last record.
    EXPECT_EQ(savedAt, saved.size());
}

// Key logs keep no embedded objects or pictures: a file holding some, in any record, says
// so once as it opens; a file whose text only mentions the words opens silently.
TEST_F(KeyLogFileFormat, AKeyLogWithEmbeddedObjectsSaysOnOpenThatSavingDropsThem)
{
    const QByteArray plain = RecordRtf("1+2");
    const QByteArray picture = RecordRtf("A{\\pict\\wmetafile8\\picw10\\pich10 0102}B");
    const QByteArray object = RecordRtf("{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 01}}C");
    // The doubled backslashes reach the RTF as escaped backslashes, so pict and object are plain
    // text, not control words.
    const QByteArray words = RecordRtf("\\\\pict and \\\\object");
    struct Case {
        const char* what;
        std::vector<RecordSpec> records;
        bool told;
    };
    // The object case puts the object in the record not shown, so the check covers every record,
    // not just the one in the edit.
    const Case cases[] = {
        {"a picture in the record shown", {{"Data1", picture}}, true},
        {"an object in a record not shown", {{"Data1", plain}, {"Data2", object}}, true},
        {"the words as text", {{"Data1", words}}, false},
        {"plain text", {{"Data1", plain}, {"Data2", plain}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        const QString path = Write("objects.v1k", KeyLogFile(c.records));
        CTestKeyLogDoc* document = OpenKeyLog(path);
        ASSERT_NE(document, nullptr);
        if (c.told) {
            // Exactly one box, even when several records could hold objects, naming the path with
            // an OK button and exclamation icon.
            ASSERT_EQ(boxes.Requests().size(), 1u);
            EXPECT_EQ(boxes.Last().text,
                      "The key log " + path +
                          " holds embedded objects or pictures. Tavrin shows only the text around them, and "
                          "saving the key log removes them from every sub key log that was shown.");
            EXPECT_EQ(boxes.Last().style, uint32_t(MB_OK | MB_ICONEXCLAMATION));
        } else {
            EXPECT_TRUE(boxes.Requests().empty());
        }
        document->OnCloseDocument();
        Settle();
    }
}
