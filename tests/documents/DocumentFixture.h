/*
 * Builds the shared fixture the document tests derive from, along with helpers that produce
 * key-log file bytes. A typical test builds bytes with KeyLogFile and RecordRtf and stores them in
 * the temporary folder with Write. It then opens them through the manager with OpenKeyLog, or
 * creates a document with NewKeyLog. Finally it checks the requested message boxes with Codes and
 * the records with Edit and RecordText. Documents closed during a test only go away once Settle or
 * FlushDeletes delivers their posted events.
 */
#pragma once

// The documents' test bench: a main window with an MDI area, the program's document
// manager with both templates (the picture template holding a stand-in picture
// document), the recent-file list, scripted message boxes and file dialogs, private
// settings and a folder for files.
#include "FakeFileDialogs.h"
#include "FakeKeyLogHost.h"
#include "FakeMessageBoxes.h"
#include "PumpUntil.h"
#include "SettingsStores.h"
#include "TempSettings.h"
#include "app/DocumentTemplates.h"
#include "documents/CRZDocManager.h"
#include "documents/DocFrame.h"
#include "documents/DocTemplate.h"
#include "documents/Document.h"
#include "documents/DocumentTexts.h"
#include "documents/RecentFileList.h"
#include "documents/View.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "keylog/KeyLogHeader.h"
#include "messages/EnglishTexts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

// Stands in for the picture document: opens any file, offers the JPEG filter.
class StandInPictureDoc : public Document {
public:
    bool IsPictureDocument() const override { return true; }
    bool OnOpenDocument(const QString&) override { return true; }
    bool OnSaveDocument(const QString&) override { return true; }
};

// Is both the Qt widget and the program's View, so Widget hands back the object itself.
class StandInPictureView : public QWidget, public View {
public:
    QWidget* Widget() override { return this; }
};

inline DocTemplate::Factories StandInPictureFactories()
{
    DocTemplate::Factories factories;
    factories.document = [] { return new StandInPictureDoc; };
    factories.frame = [] { return new DocFrame; };
    factories.view = [](DocFrame*) { return new StandInPictureView; };
    return factories;
}

// The name is zero-padded to 256 bytes in the file, so names shorter than that come back
// unchanged.
struct RecordSpec {
    QByteArray name;
    QByteArray text;
};

// A key-log file's bytes: a header as the running test host would write it, then the
// records.
inline QByteArray KeyLogFile(const std::vector<RecordSpec>& records, int current = 0,
                             const std::function<void(KeyLogHeader&)>& amend = {})
{
    KeyLogHeader header;
    header.signature = KeyLogHeader::SignatureField();
    header.version = KeyLogHeader::VersionField();
    KeyLogHeader::SetField(header.modelTitle, "Lumbra");
    KeyLogHeader::SetField(header.osVersion, "01.40.0200");
    header.recordCount = int32_t(records.size());
    header.currentRecord = current;
    header.placement = WindowPlacement{44, 0, 1, 0, 0, 0, 0, 10, 20, 410, 320};
    // Runs after every default is set, so it can overwrite any field, including the count and
    // current index, to build inconsistent files.
    if (amend)
        amend(header);
    const auto bytes = header.ToBytes();
    QByteArray file(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    for (const RecordSpec& record : records) {
        // Each record is a 256-byte zero-padded name, a 4-byte text length, then the text; 10
        // bytes of text make a 270-byte record.
        QByteArray name(256, '\0');
        name.replace(0, record.name.size(), record.name);
        file += name;
        const uint32_t n = uint32_t(record.text.size());
        // The length is written little-endian byte by byte: a 300-byte text gives 0x2C, 0x01, 0,
        // 0.
        const char length[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        file += QByteArray(length, 4);
        file += record.text;
    }
    return file;
}

// A record's text as the key-log view writes it.
inline QByteArray RecordRtf(const char* text)
{
    // The text is pasted in unescaped, so RTF control words inside it stay live; the
    // embedded-object test relies on this.
    return QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
               "{\\colortbl ;\\red0\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\cf1\\f0\\fs48 ") +
           text + "\\par\r\n}\r\n";
}

class DocumentFixture : public ::testing::Test {
protected:
    DocumentFixture()
    {
        // The body runs after all members exist. The last back colour is static, so it is reset
        // here to keep one test's view colour out of the next.
        InstallEnglishTexts();
        SetCurrentProfileName(QStringLiteral("Lumbra"));
        CTestKeyLogView::ResetLastBackColor();
        // Registration puts the key-log template first and the picture template second, the
        // indexes KeyLogTemplate and PictureTemplate use.
        RegisterDocTemplates(manager, StandInPictureFactories());
        manager.SetRecentFileList(&recent);
    }

    ~DocumentFixture() override
    {
        // The body runs before any member is destroyed, so documents close while the host's MDI
        // area and the recent list still exist. The flush then deletes their frames.
        manager.CloseAllDocuments();
        FlushDeletes();
    }

    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Runs posted closes and deletions.
    static void Settle()
    {
        // Outside an event loop, Qt delivers DeferredDelete events only when asked for by type. So
        // the general pass runs first and may post deletions, and the deletions follow.
        QCoreApplication::sendPostedEvents();
        FlushDeletes();
    }

    DocTemplate* KeyLogTemplate() const { return manager.Templates()[0].get(); }
    DocTemplate* PictureTemplate() const { return manager.Templates()[1].get(); }

    CTestKeyLogDoc* NewKeyLog()
    {
        // An empty path with true creates an untitled key log; the cast gives nullptr if no
        // key-log document resulted.
        return dynamic_cast<CTestKeyLogDoc*>(KeyLogTemplate()->OpenDocumentFile({}, true));
    }
    CTestKeyLogDoc* OpenKeyLog(const QString& path)
    {
        // Yields nullptr for a refused file or for a file opened as a picture.
        return dynamic_cast<CTestKeyLogDoc*>(manager.OpenDocumentFile(path));
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function. The QFile
        // closes as the function returns, so the bytes are on disk before the caller uses the
        // path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // A missing file and an empty one both read as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::vector<int> Codes() const
    {
        // Codes of every box requested since the last boxes.Clear(), in request order.
        std::vector<int> codes;
        for (const MessageBoxRequest& request : boxes.Requests())
            codes.push_back(request.code);
        return codes;
    }

    static RichEdit& Edit(CTestKeyLogDoc* document) { return document->GetKeyLogView()->GetRichEditCtrl(); }
    static QString RecordText(CTestKeyLogDoc* document, int index);

    // Members are built in this order and destroyed in reverse, so the manager is built last and
    // destroyed first, while the host window still exists.
    TempSettings settings;
    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeFileDialogs dialogs;
    FakeKeyLogHost host;
    RecentFileList recent;
    CRZDocManager manager;
};

// The plain text of a stored record.
inline QString DocumentFixture::RecordText(CTestKeyLogDoc* document, int index)
{
    // Stored records are RTF, so they are streamed whole into a throwaway edit to read their plain
    // text. The index must lie within the record list.
    RichEdit scratch;
    scratch.StreamIn(document->m_arRecords[size_t(index)]->text.Data(), RichEdit::StreamMode::Whole);
    return scratch.GetText();
}
