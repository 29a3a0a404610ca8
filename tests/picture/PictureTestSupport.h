#pragma once

// The picture tests' bench on a stand-in main window: a picture host whose answers the
// test sets, the program's document manager with both templates (the real picture
// template), the recent-file list, scripted boxes, file and print dialogs, private
// settings and a folder for files; and a look into JPEG files with libjpeg.
#include "FakeClipboard.h"
#include "FakeFileDialogs.h"
#include "FakeKeyLogHost.h"
#include "FakeMessageBoxes.h"
#include "FakePrintDialogs.h"
#include "JornControl.h"
#include "RZMessages.h"
#include "SettingsStores.h"
#include "TempSettings.h"
#include "app/DocumentTemplates.h"
#include "documents/CRZDocManager.h"
#include "documents/DocTemplate.h"
#include "documents/RecentFileList.h"
#include "enginehost/RZLCDFrame.h"
#include "messages/EnglishTexts.h"
#include "picture/CTestBitmapDoc.h"
#include "picture/CTestBitmapFrame.h"
#include "picture/CTestBitmapView.h"
#include "picture/PictureFactories.h"
#include "picture/PictureHost.h"

#include <QCoreApplication>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

// While it lives, a capture's screen memory starts black rather than as the allocator
// left it (often zero, which is black too, but not always), so a capture that does
// not whiten its screen shows black dots.
class BlackScreenMemory {
public:
    BlackScreenMemory() { CTestBitmapDoc::SetScreenImageMakerForTest(&Black); }
    ~BlackScreenMemory() { CTestBitmapDoc::SetScreenImageMakerForTest(nullptr); }
    BlackScreenMemory(const BlackScreenMemory&) = delete;
    BlackScreenMemory& operator=(const BlackScreenMemory&) = delete;

private:
    static QImage Black(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    }
};

// The key-log test host as a picture host as well. Its screen window is never attached,
// so the engine paints nothing: a capture here is a blank screen.
class FakePictureHost final : public FakeKeyLogHost, public PictureHost {
    Q_OBJECT
public:
    CRZLCDFrame* GetLCDFrame() override { return hasScreenWindow ? &screenWindow : nullptr; }
    bool GetLCDRect(QRect& rect) const override
    {
        if (rectResult)
            rect = screenRect;
        return rectResult;
    }
    bool IsTiling() const override { return tiling; }
    bool IsCascading() const override { return cascading; }
    int GetCaptureLCDBitmapSize() const override { return captureSize; }
    void SetCaptureLCDBitmapSize(int size) override { captureSize = size; }
    bool IsCaptureLCDOutsideLine() const override { return outline; }
    int JpegQuality() const override { return jpegQuality; }
    bool TakeCaptureAndCopy() override { return std::exchange(captureAndCopy, false); }
    void ClearNextModel() override { FakeKeyLogHost::ClearNextModel(); }

    CRZLCDFrame screenWindow;
    bool hasScreenWindow = true;
    bool rectResult = true;
    QRect screenRect{0, 0, 128, 64};
    bool tiling = false;
    bool cascading = false;
    int captureSize = 1;
    bool outline = true;
    int jpegQuality = 0;
    bool captureAndCopy = false;
};

class PictureTest : public ::testing::Test {
protected:
    PictureTest() : prints(dir.filePath(QStringLiteral("printed.pdf")))
    {
        jorn::control::Reset();
        InstallEnglishTexts();
        SetCurrentProfileName(QStringLiteral("Lumbra"));
        RegisterDocTemplates(manager, PictureFactories());
        manager.SetRecentFileList(&recent);
    }

    ~PictureTest() override
    {
        manager.CloseAllDocuments();
        Settle();
    }

    // Runs posted calls, closes and deletions.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    DocTemplate* PictureTemplate() const { return manager.Templates()[1].get(); }
    // A capture through the template, shown in the host's MDI area.
    CTestBitmapDoc* Capture()
    {
        return dynamic_cast<CTestBitmapDoc*>(PictureTemplate()->OpenDocumentFile({}, true));
    }
    CTestBitmapDoc* Open(const QString& path)
    {
        return dynamic_cast<CTestBitmapDoc*>(PictureTemplate()->OpenDocumentFile(path, true));
    }
    static QString Fixture(const char* name)
    {
        return QStringLiteral(PICTURE_FIXTURES "/") + QLatin1String(name);
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList Files() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const MessageBoxRequest& request : boxes.Requests())
            codes.push_back(request.code);
        return codes;
    }

    static CTestBitmapView* ViewOf(CTestBitmapDoc* document) { return document->GetBitmapView(); }
    static CTestBitmapFrame* FrameOf(CTestBitmapDoc* document)
    {
        return qobject_cast<CTestBitmapFrame*>(document->GetBitmapView()->GetParentFrame());
    }

    TempSettings settings;
    QTemporaryDir dir;
    FakeMessageBoxes boxes;
    FakeFileDialogs dialogs;
    FakePrintDialogs prints;
    FakeClipboard clipboard;
    FakePictureHost host;
    RecentFileList recent;
    CRZDocManager manager;
};

// What libjpeg reads from a JPEG file's header.
struct JpegFacts {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    bool jfif = false;
    int firstLuminanceQuantizer = 0;
    std::vector<uint8_t> rgb; // decoded, top row first
};
JpegFacts ReadJpeg(const QByteArray& bytes);
