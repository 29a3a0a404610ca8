/*
 * Holds a key log as a header plus a list of named records, each a memory file of rich text. Only
 * the current record is in the view at any time. Switching, adding or deleting records first
 * stores the view into the current record and then loads the next one, keeping m_nCurRecord and
 * the view in step. Serialize writes the header, then each record as a fixed-size name, a
 * little-endian 32-bit length and the text; loading checks the header first and copies the texts
 * in 64 KiB pieces. Creating or opening a key log closes the template's other documents and sends
 * the host an update message.
 */
#include "CTestKeyLogDoc.h"

#include "CTestKeyLogView.h"
#include "Encodings.h"
#include "KeyLogHost.h"
#include "RZDevice.h"
#include "RZMessages.h"
#include "ResourceModule.h"
#include "RtfReader.h"
#include "base/CommandIds.h"
#include "documents/Archive.h"
#include "documents/DiskFile.h"
#include "documents/DocFrame.h"
#include "documents/DocTemplate.h"
#include "documents/DocumentTexts.h"
#include "documents/FileException.h"
#include "messages/CpxMessageBox.h"

#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Bytes each record takes before its text: the fixed name field and the 4-byte length.
constexpr size_t kRecordHeadSize = KeyLogRecord::kNameSize + 4;
// Texts are copied through a buffer of this size, so a long record never needs a second buffer of
// its full size.
constexpr uint32_t kChunk = 64 * 1024;

// Little-endian, byte 0 lowest: 01 00 00 00 reads as 1, and FF FF FF FF reads as -1 after the cast
// to signed.
int32_t ReadInt(DataFile& file)
{
    uint8_t bytes[4];
    file.ReadExact(bytes, 4);
    return int32_t(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                   (uint32_t(bytes[3]) << 24));
}

// Same byte order as ReadInt, so -1 is written as FF FF FF FF.
void WriteInt(DataFile& file, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    file.Write(bytes, 4);
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

// A default (null) byte array passes as a null pointer, so a message shown with fewer inserts gets
// nullptr for the rest.
int ShowMessage(int code, const QByteArray& insert1 = {}, const QByteArray& insert2 = {})
{
    return CpxMessageBox::ShowMessage(code, insert1.isNull() ? nullptr : insert1.constData(),
                                      insert2.isNull() ? nullptr : insert2.constData());
}

} // namespace

CTestKeyLogDoc::CTestKeyLogDoc()
{
    InitHeader();
}

CTestKeyLogDoc::~CTestKeyLogDoc() = default;

// The first view of this type in Views() order, or null when there is none.
CTestKeyLogView* CTestKeyLogDoc::GetKeyLogView() const
{
    for (View* view : Views()) {
        if (auto* keyLogView = dynamic_cast<CTestKeyLogView*>(view))
            return keyLogView;
    }
    return nullptr;
}

DocFrame* CTestKeyLogDoc::Frame() const
{
    const View* view = GetFirstView();
    return view ? view->GetParentFrame() : nullptr;
}

// An empty predicate without a device; otherwise the device judges each face from its name
// converted to Latin-1.
ByteFacePredicate CTestKeyLogDoc::ByteFaces() const
{
    KeyLogHost* host = KeyLogHostOf();
    CRZDevice* device = host ? host->GetDevice() : nullptr;
    if (!device)
        return {};
    return [device](const QString& face) { return device->IsKeyFont(face.toLatin1().constData()); };
}

void CTestKeyLogDoc::SendUpdate()
{
    // The document's own address goes as the WPARAM, so the receiver can tell which key log
    // changed.
    if (KeyLogHost* host = KeyLogHostOf())
        host->SendAppMessage(WM_APP_KEY_LOG_UPDATE, WPARAM(this), 0);
}

// ---- records --------------------------------------------------------------------------------

std::unique_ptr<KeyLogRecord> CTestKeyLogDoc::CreateRecord()
{
    // An allocation failure becomes null, so each caller can show its own message or throw its own
    // error.
    try {
        return std::make_unique<KeyLogRecord>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

QString CTestKeyLogDoc::GetRecordName(int index) const
{
    // An index out of range gives an empty QString instead of touching the vector.
    return index >= 0 && index < GetRecordCount() ? m_arRecords[size_t(index)]->Name() : QString();
}

QString CTestKeyLogDoc::MakeRecordName() const
{
    const QString format = ResourceModule::LoadString(DocStringId::RecordNameFormat);
    // Starts at count + 1 and counts up until no record has that name. With two records named for
    // 1 and 3, n = 3 is taken, so the name for 4 is returned.
    for (int n = GetRecordCount() + 1;; ++n) {
        const QString name = FormatNumber(format, n);
        const bool taken = std::any_of(m_arRecords.begin(), m_arRecords.end(),
                                       [&](const auto& record) { return record->Name() == name; });
        if (!taken)
            return name;
    }
}

bool CTestKeyLogDoc::StoreRecord(int index)
{
    // Without a view there is no text to store; the record keeps what it has.
    if (!GetKeyLogView() || index < 0 || index > GetRecordCount())
        return false;
    // One past the end appends a record under the new-record name before storing into it; that
    // record stays in the list even if the write below fails.
    if (index == GetRecordCount()) {
        std::unique_ptr<KeyLogRecord> record = CreateRecord();
        if (!record) {
            ShowMessage(8);
            return false;
        }
        record->SetName(ResourceModule::LoadString(DocStringId::NewSubKeyLog));
        m_arRecords.push_back(std::move(record));
    }
    // Streamed into a fresh file and swapped in, so a failure leaves the record as it was.
    const QByteArray rtf = StreamOutView();
    CSubFile text;
    try {
        // The length bound in CSubFile::Write can throw here; the swap has not happened yet at
        // that point.
        text.Write(rtf.constData(), uint32_t(rtf.size()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_arRecords[size_t(index)]->text.Swap(text);
    return true;
}

bool CTestKeyLogDoc::LoadRecord(int index)
{
    CTestKeyLogView* view = GetKeyLogView();
    if (!view || index < 0 || index >= GetRecordCount())
        return false;
    RichEdit& edit = view->GetRichEditCtrl();
    CSubFile& text = m_arRecords[size_t(index)]->text;
    text.SeekToBegin();
    // An empty record, or a failed stream-in, leaves an empty control rather than the previous
    // record's text.
    if (text.GetLength() == 0 || !StreamInView(text.Data())) {
        edit.SelectAll();
        edit.ReplaceSel({}, false);
    }
    // Caret to the start, key highlighting dropped, key positions collected again from the new
    // text, background refreshed and typing undo reset, so nothing of the previous record carries
    // over.
    edit.SetSel(0, 0);
    view->ClearKeyHighlight();
    view->CollectKeyPositions();
    view->UpdateBackColor(true);
    view->ResetTypingUndo();
    return true;
}

// Needs a key-log view; AddRecord calls it only after GetKeyLogView has returned one.
void CTestKeyLogDoc::ClearViewForNewRecord()
{
    CTestKeyLogView* view = GetKeyLogView();
    RichEdit& edit = view->GetRichEditCtrl();
    edit.SelectAll();
    edit.Clear();
    edit.SetSel(0, 0);
    edit.EmptyUndoBuffer();
    view->ResetTypingUndo();
    // Gives the emptied control the view's default format, so the new record does not take on the
    // last record's character format.
    edit.SetDefaultCharFormat(view->m_cfDefault);
    view->viewport()->update();
}

void CTestKeyLogDoc::AddRecord(const QString& name)
{
    if (!GetKeyLogView())
        return;
    const int previous = m_nCurRecord;
    // Saves the shown record's text first; if that fails, nothing has changed yet and the add
    // stops.
    if (!StoreRecord(m_nCurRecord)) {
        ShowMessage(9);
        return;
    }
    // Kept so that a failed add can put the modified flag back as it was.
    const bool modified = IsModified();
    // Back to the record that was shown, whose text the first store just saved.
    const auto restore = [&] {
        m_nCurRecord = previous;
        LoadRecord(previous);
        SetModifiedFlag(modified);
    };
    // The new record's index, one past the list until the record is pushed.
    m_nCurRecord = GetRecordCount();
    ClearViewForNewRecord();
    std::unique_ptr<KeyLogRecord> record = CreateRecord();
    if (!record) {
        ShowMessage(10);
        restore();
        return;
    }
    record->SetName(name);
    m_arRecords.push_back(std::move(record));
    // Stores the now-empty view into the new record. On failure the record is popped, so the list
    // and m_nCurRecord agree again before the restore.
    if (!StoreRecord(m_nCurRecord)) {
        ShowMessage(11);
        m_arRecords.pop_back();
        restore();
        return;
    }
    SendUpdate();
    SetModifiedFlag(true);
    // Emptied again after the store, so undo cannot reach back into the previous record's text.
    GetKeyLogView()->GetRichEditCtrl().EmptyUndoBuffer();
}

void CTestKeyLogDoc::DeleteRecord()
{
    // A key log keeps at least one record: with one left, or with no valid current record, nothing
    // is deleted.
    if (GetRecordCount() < 2 || m_nCurRecord < 0 || m_nCurRecord >= GetRecordCount())
        return;
    m_arRecords.erase(m_arRecords.begin() + m_nCurRecord);
    // The next record takes the deleted one's place, and deleting the last moves back one.
    // Deleting index 2 of 3 leaves count 2 and current record min(2, 1) = 1.
    m_nCurRecord = std::max(0, std::min(m_nCurRecord, GetRecordCount() - 1));
    // The deleted record's view text is not stored; the new current record overwrites it.
    LoadRecord(m_nCurRecord);
    SendUpdate();
    SetModifiedFlag(true);
}

void CTestKeyLogDoc::SelectRecord(int index)
{
    // Choosing the record already shown stores and reloads nothing.
    if (index == m_nCurRecord || index < 0 || index >= GetRecordCount())
        return;
    const bool modified = IsModified();
    // After a failed store the current record stays as it is, and so does the view's text.
    if (!StoreRecord(m_nCurRecord)) {
        ShowMessage(7);
        return;
    }
    m_nCurRecord = index;
    LoadRecord(m_nCurRecord);
    // Switching records is no change.
    SetModifiedFlag(modified);
}

void CTestKeyLogDoc::RenameRecord(const QString& name)
{
    if (m_nCurRecord < 0 || m_nCurRecord >= GetRecordCount())
        return;
    KeyLogRecord& record = *m_arRecords[size_t(m_nCurRecord)];
    // The name passes through a scratch record's SetName, so the comparison and the copy use the
    // stored field form; a name that stores the same as the current one changes nothing.
    KeyLogRecord renamed;
    renamed.SetName(name);
    if (renamed.name == record.name)
        return;
    record.name = renamed.name;
    SetModifiedFlag(true);
}

// ---- header ---------------------------------------------------------------------------------

void CTestKeyLogDoc::FillOsVersion(std::span<uint8_t> field) const
{
    // Zero-filled first, so with no host, or a version shorter than the field, the rest stays
    // zero.
    std::fill(field.begin(), field.end(), uint8_t(0));
    if (KeyLogHost* host = KeyLogHostOf()) {
        char text[16] = {};
        host->GetCalcOSVersion(text, int(sizeof(text)));
        // Terminated by hand in case the host filled all 16 bytes.
        text[sizeof(text) - 1] = 0;
        KeyLogHeader::SetField(field, QByteArrayView(text, qsizetype(std::strlen(text))));
    }
}

void CTestKeyLogDoc::InitHeader()
{
    // Starts from a fresh header, so no field of an earlier file survives.
    m_Header = KeyLogHeader{};
    m_Header.signature = KeyLogHeader::SignatureField();
    m_Header.version = KeyLogHeader::VersionField();
    KeyLogHost* host = KeyLogHostOf();
    CRZDevice* device = host ? host->GetDevice() : nullptr;
    const char* title = device ? device->GetModelName() : nullptr;
    KeyLogHeader::SetField(m_Header.modelTitle,
                           title ? QByteArrayView(title, qsizetype(std::strlen(title))) : QByteArrayView());
    FillOsVersion(m_Header.osVersion);
    m_Header.recordCount = 0;
    m_Header.currentRecord = 0;
    m_Header.placement = WindowPlacement{};
    // A new header asks for a maximized window whose restore rectangle ends at 100, 100.
    m_Header.placement.flags = WPF_RESTORETOMAXIMIZED;
    m_Header.placement.showCmd = SW_SHOWMAXIMIZED;
    m_Header.placement.minX = m_Header.placement.minY = 0;
    m_Header.placement.maxX = m_Header.placement.maxY = 0;
    m_Header.placement.right = 100;
    m_Header.placement.bottom = 100;
}

// Checks a header read from a file and rewrites the caller's copy of it. Signature and version
// must match exactly. A different model title or OS version is replaced by the running one, with a
// warning. The current record must lie inside the record count. It returns false after showing a
// message for a file it refuses.
bool CTestKeyLogDoc::CheckHeader(std::array<uint8_t, KeyLogHeader::kSize>& bytes, const QString& path)
{
    KeyLogHeader file = KeyLogHeader::FromBytes(bytes);
    const QByteArray insertPath = Utf8(path);
    if (file.signature != m_Header.signature) {
        ShowMessage(2, insertPath);
        return false;
    }
    if (file.version != m_Header.version) {
        ShowMessage(3, insertPath);
        return false;
    }
    // The fields as the file had them, for the warning.
    const QByteArray fileTitle = KeyLogHeader::FieldText(file.modelTitle);
    const QByteArray fileOs = KeyLogHeader::FieldText(file.osVersion);
    int warning = 0;

    KeyLogHost* host = KeyLogHostOf();
    CRZDevice* device = host ? host->GetDevice() : nullptr;
    const char* runningTitle = device ? device->GetModelName() : nullptr;
    const QByteArray title = runningTitle ? QByteArray(runningTitle) : QByteArray();
    // Compared with the running title cut to the field width, so a title longer than the field
    // still matches a file that stored it cut short.
    if (fileTitle != title.left(int(file.modelTitle.size()))) {
        KeyLogHeader::SetField(file.modelTitle, title);
        warning = 71;
    }
    // The OS version is checked only outside update mode, and then only in its first five bytes.
    if (!(host && host->IsUpdateMode())) {
        if (!std::equal(file.osVersion.begin(), file.osVersion.begin() + 5, m_Header.osVersion.begin())) {
            // A file with no stored OS version gets message 72 with the title alone; any other
            // mismatch gets 71 with both fields.
            const bool wasEmpty = file.osVersion[0] == 0;
            file.osVersion = m_Header.osVersion;
            warning = wasEmpty ? 72 : 71;
        }
    }
    if (warning == 71)
        ShowMessage(71, fileTitle, fileOs);
    else if (warning == 72)
        ShowMessage(72, fileTitle);

    // A file with zero records always fails here, since no current record lies in [0, 0).
    if (file.currentRecord < 0 || file.currentRecord >= file.recordCount) {
        ShowMessage(4, insertPath);
        return false;
    }
    // Written back so that the caller loads the replaced title and OS version.
    bytes = file.ToBytes();
    return true;
}

// A file counts as a key log when its first bytes equal the signature. A read of fewer than 16
// bytes, or any file error on open or read, gives false.
bool CTestKeyLogDoc::IsKeyLogFile(const QString& path)
{
    try {
        DiskFile file;
        file.Open(path);
        uint8_t bytes[KeyLogHeader::kSize] = {};
        if (file.Read(bytes, uint32_t(sizeof(bytes))) < 16)
            return false;
        const auto signature = KeyLogHeader::SignatureField();
        return std::equal(signature.begin(), signature.end(), bytes);
    } catch (const FileException&) {
        return false;
    }
}

// ---- serialisation --------------------------------------------------------------------------

void CTestKeyLogDoc::Serialize(Archive& ar)
{
    DataFile& file = *ar.GetFile();
    // An empty OS-version field is filled here before either direction uses the header.
    if (m_Header.osVersion[0] == 0)
        FillOsVersion(m_Header.osVersion);

    if (ar.IsStoring()) {
        // The shown text is stored into its record before anything is written; a failure becomes
        // bad_alloc, so the save fails instead of writing older text.
        if (GetKeyLogView() && !StoreRecord(m_nCurRecord))
            throw std::bad_alloc();
        m_Header.recordCount = GetRecordCount();
        m_Header.currentRecord = m_nCurRecord;
        // Record count, current index and frame placement go into the header just before it is
        // written, so the file holds the window as it is at save time.
        if (DocFrame* frame = Frame())
            m_Header.placement = frame->GetWindowPlacement();
        const auto header = m_Header.ToBytes();
        file.Write(header.data(), uint32_t(header.size()));
        for (const auto& record : m_arRecords) {
            // Each record is its raw fixed-size name, a 4-byte length, then the text bytes, in the
            // order LoadRecords reads them.
            file.Write(record->name.data(), uint32_t(record->name.size()));
            const QByteArray& text = record->text.Data();
            WriteInt(file, int32_t(text.size()));
            file.Write(text.constData(), uint32_t(text.size()));
        }
        return;
    }

    // Cleared before reading, so a load never mixes old records with new ones.
    m_arRecords.clear();
    std::array<uint8_t, KeyLogHeader::kSize> header{};
    file.ReadExact(header.data(), uint32_t(header.size()));
    // A refused header ends the load with UserAbort; ReportSaveLoadException shows nothing for it,
    // because CheckHeader has already shown its message.
    if (!CheckHeader(header, file.GetFilePath()))
        throw UserAbort();
    m_Header = KeyLogHeader::FromBytes(header);
    LoadRecords(file);
    // CheckHeader has made sure this index lies inside the record count.
    m_nCurRecord = m_Header.currentRecord;
    LoadRecord(m_nCurRecord);
}

void CTestKeyLogDoc::LoadRecords(DataFile& file)
{
    const uint64_t length = file.GetLength();
    uint64_t position = KeyLogHeader::kSize;
    // Each record takes at least its name and length; more than the file can hold is a
    // damaged file, found before anything is allocated for it.
    if (uint64_t(m_Header.recordCount) > (length - std::min<uint64_t>(length, position)) / kRecordHeadSize)
        throw FileException(FileException::endOfFile, file.GetFilePath());

    std::vector<char> chunk(kChunk);
    for (int32_t i = 0; i < m_Header.recordCount; ++i) {
        std::unique_ptr<KeyLogRecord> record = CreateRecord();
        if (!record)
            throw std::bad_alloc();
        file.ReadExact(record->name.data(), uint32_t(record->name.size()));
        const int32_t size = ReadInt(file);
        // position counts the bytes the layout has used so far, so each text's size is checked
        // against what can still remain.
        position += kRecordHeadSize;
        // A negative size, or one past the remaining bytes, is a damaged file; it is reported as
        // end of file before any of the text is read.
        if (size < 0 || uint64_t(size) > length - std::min(length, position))
            throw FileException(FileException::endOfFile, file.GetFilePath());
        // Once memory runs out, the record keeps an empty text but stays in the list.
        bool outOfMemory = false;
        for (uint32_t left = uint32_t(size); left > 0;) {
            const uint32_t n = std::min(left, kChunk);
            file.ReadExact(chunk.data(), n);
            left -= n;
            if (outOfMemory)
                continue; // read on, so the next record starts where it should
            try {
                record->text.Write(chunk.data(), n);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
                record->text.Close();
            }
        }
        position += uint64_t(size);
        // One message for each record whose text could not be kept.
        if (outOfMemory)
            ShowMessage(6);
        m_arRecords.push_back(std::move(record));
    }
}

// ---- document operations --------------------------------------------------------------------

bool CTestKeyLogDoc::OnNewDocument()
{
    KeyLogHost* host = KeyLogHostOf();
    if (!host)
        return false;
    // The same refusal as the template's open check: no new key log while the host's view plays or
    // records.
    if (host->GetKeyLogView() && (host->IsPlaying() || host->IsRecording())) {
        ShowMessage(45);
        return false;
    }
    // The other documents close before this one is set up, so a refusal to save one of them leaves
    // this document unstarted.
    if (!CloseOtherKeyLogDocs())
        return false;
    InitHeader();
    m_arRecords.clear();
    m_nCurRecord = 0;
    std::unique_ptr<KeyLogRecord> record = CreateRecord();
    if (!record)
        return false;
    // A new key log starts with one record named for number 1, which DeleteRecord's one-record
    // floor then keeps.
    record->SetName(FormatNumber(ResourceModule::LoadString(DocStringId::RecordNameFormat), 1));
    m_arRecords.push_back(std::move(record));

    if (CTestKeyLogView* view = GetKeyLogView())
        view->GetRichEditCtrl().SetSel(0, 0);
    if (!RichEditDocument::OnNewDocument())
        return false;
    SendUpdate();

    // A negative width or height from the frame falls back to 440 by 450, and the rectangle moves
    // to the origin with its size kept.
    if (DocFrame* frame = Frame()) {
        WindowPlacement placement = frame->GetWindowPlacement();
        int width = placement.right - placement.left;
        int height = placement.bottom - placement.top;
        if (width < 0)
            width = 440;
        if (height < 0)
            height = 450;
        placement.left = 0;
        placement.top = 0;
        placement.right = width;
        placement.bottom = height;
        placement.flags = WPF_RESTORETOMAXIMIZED;
        placement.showCmd = SW_SHOW;
        placement.maxX = 0;
        placement.maxY = 0;
        frame->SetWindowPlacement(placement);
        // Read back from the frame, so the header holds the placement the frame applied.
        m_Header.placement = frame->GetWindowPlacement();
    }
    return true;
}

// Makes a stored placement fit to show. Coordinates are clamped into a visible MDI area, an
// unlisted show command is replaced, and an empty or inverted rectangle gets 440 by 450 from its
// left-top corner. For example, left 10 and right 10 become right 450.
WindowPlacement CTestKeyLogDoc::UsablePlacement(WindowPlacement placement) const
{
    KeyLogHost* host = KeyLogHostOf();
    QMdiArea* area = host ? host->GetMdiArea() : nullptr;
    // A hidden area (a key log opened at start-up, before the main window shows) has no
    // size yet to keep the window within; the stored rectangle stands.
    if (area && area->isVisible()) {
        const int right = area->viewport()->width();
        const int bottom = area->viewport()->height();
        placement.minX = std::clamp(placement.minX, 0, right);
        placement.left = std::clamp(placement.left, 0, right);
        placement.right = std::clamp(placement.right, 0, right);
        placement.minY = std::clamp(placement.minY, 0, bottom);
        placement.top = std::clamp(placement.top, 0, bottom);
        placement.bottom = std::clamp(placement.bottom, 0, bottom);
    }
    switch (placement.showCmd) {
    case SW_SHOWNORMAL:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        break;
    default:
        // 0 would hide the key log with no way to show it again.
        placement.showCmd = SW_SHOWNORMAL;
        break;
    }
    if (placement.right - placement.left <= 0 || placement.bottom - placement.top <= 0) {
        placement.right = placement.left + 440;
        placement.bottom = placement.top + 450;
    }
    placement.length = WindowPlacement::kLength;
    return placement;
}

bool CTestKeyLogDoc::OnOpenDocument(const QString& path)
{
    // Reset before the base open, whose load through Serialize sets it from the header.
    m_nCurRecord = 0;
    if (!RichEditDocument::OnOpenDocument(path))
        return false;
    // Other key logs close only after this file has loaded; a failed load leaves them open.
    if (!CloseOtherKeyLogDocs())
        return false;
    SendUpdate();
    if (DocFrame* frame = Frame())
        frame->SetWindowPlacement(UsablePlacement(m_Header.placement));
    // Checked after loading, on the record texts as read, and the warning names the file.
    if (HoldsEmbeddedObjects())
        AppMessageBox(CpxMessageBox::FormatText(ResourceModule::LoadString(DocStringId::KeyLogDropsObjects),
                                                1, Utf8(path).constData(), nullptr),
                      MB_OK | MB_ICONEXCLAMATION);
    return true;
}

bool CTestKeyLogDoc::HoldsEmbeddedObjects() const
{
    for (const auto& record : m_arRecords) {
        const QByteArray& rtf = record->text.Data();
        // Every object or picture names itself with one of these words; only a text
        // that holds one is worth reading.
        if (!rtf.contains("\\object") && !rtf.contains("\\pict"))
            continue;
        if (ReadRtf(rtf, {}).droppedObjects > 0)
            return true;
    }
    return false;
}

// Asks each other document of the template to save, clears its modified flag so its later close
// does not ask again, and queues its frame to close. It returns false at the first document that
// refuses or whose view was never activated; documents handled before that stay queued to close.
bool CTestKeyLogDoc::CloseOtherKeyLogDocs()
{
    DocTemplate* docTemplate = GetDocTemplate();
    if (!docTemplate)
        return false;
    const std::vector<Document*> documents = docTemplate->Documents();
    for (Document* document : documents) {
        if (document == this)
            continue;
        if (!document->SaveModified())
            return false;
        document->SetModifiedFlag(false);
        View* view = document->GetFirstView();
        if (!view || !view->WasActivated())
            return false;
        if (DocFrame* frame = view->GetParentFrame())
            QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
    }
    return true;
}

bool CTestKeyLogDoc::OnSaveDocument(const QString& path)
{
    // Only an existing file can be read-only; a new path goes straight to the base save.
    if (QFileInfo::exists(path) && IsReadOnlyFile(path)) {
        ShowMessage(58, Utf8(path));
        return false;
    }
    return RichEditDocument::OnSaveDocument(path);
}

void CTestKeyLogDoc::ReportWriteFailure(const QString& path, const std::exception& error)
{
    // A user abort has already said why.
    if (dynamic_cast<const UserAbort*>(&error))
        return;
    // Disk full gets its own message, with no retry; any other failure offers one, and a Retry
    // answer sets m_bRetrySave.
    const auto* fileError = dynamic_cast<const FileException*>(&error);
    if (fileError && fileError->m_cause == FileException::diskFull)
        ShowMessage(57, Utf8(path));
    else if (ShowMessage(56, Utf8(path)) == IDRETRY)
        m_bRetrySave = true;
}

bool CTestKeyLogDoc::SaveModified()
{
    if (!IsModified())
        return true;
    // Yes returns true only when the save succeeds; No keeps the changes unsaved and lets the
    // close go on; any other answer, or a failed save, refuses and clears the host's next model.
    const int answer = ShowMessage(48);
    if (answer == IDNO)
        return true;
    if (answer == IDYES && DoFileSave())
        return true;
    if (KeyLogHost* host = KeyLogHostOf())
        host->ClearNextModel();
    return false;
}

void CTestKeyLogDoc::ReportSaveLoadException(const QString& path, const std::exception* error, bool saving,
                                             uint32_t defaultMessageId)
{
    if (dynamic_cast<const UserAbort*>(error))
        return;
    // Save errors go to the base report; every load error gets the one key-log message naming the
    // path.
    if (saving) {
        RichEditDocument::ReportSaveLoadException(path, error, saving, defaultMessageId);
        return;
    }
    ShowMessage(49, Utf8(path));
}

void CTestKeyLogDoc::OnFileClose()
{
    DocFrame* frame = Frame();
    // A frame that is already being destroyed gets no second close; otherwise the close is queued
    // like the others.
    if (frame && !frame->IsBeingDestroyed())
        QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

bool CTestKeyLogDoc::OnCommand(uint32_t id)
{
    // File Close is handled here and closes the frame by way of OnFileClose; every other command
    // goes to the base document.
    if (id == Cmd::FileClose) {
        OnFileClose();
        return true;
    }
    return RichEditDocument::OnCommand(id);
}
