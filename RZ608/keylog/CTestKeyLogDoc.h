// keylog/: key-log documents: their template, view, frame and edit bar, key tops, the rich-text clipboard,
// and the host interface the main window implements. It includes its own headers and those of base/,
// documents/, messages/ and settings/ (RZ608/Layers.cmake); outside RZ608/ it builds on common/ and
// platform/.

#pragma once

// The key-log document: a list of named records, each the rich text of one key log, of
// which one, the current record, is shown and edited in the document's only view; the
// others wait in memory. It reads and writes the key-log file format (KeyLogHeader,
// then each record's name, length and text) and keeps at most one key-log document
// open. The record operations are the ones the main window's commands and the record
// combo call.
#include "KeyLogHeader.h"
#include "KeyLogRecord.h"
#include "documents/RichEditDocument.h"

#include <array>
#include <memory>
#include <vector>

class CTestKeyLogView;
class DocFrame;

// Rich text may carry embedded objects; key logs keep none (a file that holds some is
// read without them, and the user told so), so this stays empty.
class CTestKeyLogCntrItem {};

class CTestKeyLogDoc : public RichEditDocument {
    Q_OBJECT
public:
    CTestKeyLogDoc();
    ~CTestKeyLogDoc() override;

    CTestKeyLogView* GetKeyLogView() const;

    // ---- records ------------------------------------------------------------------------
    bool CanAddRecord() const { return true; }
    // "Data<n>" for the first n from the record count + 1 that no record is named.
    QString MakeRecordName() const;
    void AddRecord(const QString& name);
    void DeleteRecord();
    void SelectRecord(int index);
    void RenameRecord(const QString& name);
    // The view's text into record index (index = count appends a record first).
    virtual bool StoreRecord(int index);
    // Record index into the view.
    bool LoadRecord(int index);

    int GetRecordCount() const { return int(m_arRecords.size()); }
    QString GetRecordName(int index) const;

    // ---- the file -------------------------------------------------------------------------
    void InitHeader();
    // The load checks on a file's header bytes, amending them; false when the file must
    // not be opened (its message shown).
    bool CheckHeader(std::array<uint8_t, KeyLogHeader::kSize>& bytes, const QString& path);
    // Whether the file starts with the key-log signature. Never blocks, never asks.
    static bool IsKeyLogFile(const QString& path);
    // Saves (after asking) and closes every other key-log document.
    bool CloseOtherKeyLogDocs();
    void OnFileClose();

    void Serialize(Archive& ar) override;
    bool OnNewDocument() override;
    // Opens the file; when its records hold embedded objects or pictures, which the view
    // leaves out, the user is told once that saving drops them.
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    void ReportWriteFailure(const QString& path, const std::exception& error) override;
    void ReportSaveLoadException(const QString& path, const std::exception* error, bool saving,
                                 uint32_t defaultMessageId) override;
    bool SaveModified() override;
    void* CreateClientItem() override { return nullptr; }

    // Close posts the frame's close, so the frame's rules decide.
    bool OnCommand(uint32_t id) override;

    KeyLogHeader m_Header;
    std::vector<std::unique_ptr<KeyLogRecord>> m_arRecords;
    int32_t m_nCurRecord = 0;

protected:
    // A new, empty record; null when memory runs out.
    virtual std::unique_ptr<KeyLogRecord> CreateRecord();
    ByteFacePredicate ByteFaces() const override;

private:
    DocFrame* Frame() const;
    void SendUpdate();
    void ClearViewForNewRecord();
    void FillOsVersion(std::span<uint8_t> field) const;
    void LoadRecords(DataFile& file);
    bool HoldsEmbeddedObjects() const;
    // Stored placements come from other screens and other programs: inside the MDI
    // client, a show command the frame knows, a window with an area.
    WindowPlacement UsablePlacement(WindowPlacement placement) const;
};
