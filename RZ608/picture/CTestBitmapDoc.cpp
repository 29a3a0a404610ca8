/*
 * Holds one LCD picture along with its unzoomed width, height, bit depth and zoom. OnNewDocument
 * captures the engine's screen through the host's LCD frame, while OnOpenDocument reads a BMP
 * through LoadBmpPicture. Saving enlarges the picture by its zoom, packs it into a DIB block and
 * writes it as BMP or JPEG through AtomicSaveFile. Failures show message boxes by code, and a
 * Retry answer sets m_bRetrySave. SaveModified skips its question for a capture taken for one-step
 * copying.
 */
#include "CTestBitmapDoc.h"

#include "BmpLoader.h"
#include "CTestBitmapView.h"
#include "Dib.h"
#include "HandleTable.h"
#include "JpegWriter.h"
#include "PackedDib.h"
#include "PictureFunctions.h"
#include "PictureHost.h"
#include "RZMessages.h"
#include "ResourceModule.h"
#include "documents/AtomicSaveFile.h"
#include "documents/DiskFile.h"
#include "documents/DocumentTexts.h"
#include "enginehost/RZLCDFrame.h"
#include "messages/CpxMessageBox.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMessageReadFailed = 50;
constexpr int kMessageNotAPicture = 25;
constexpr int kMessageSaveChanges = 51;
constexpr int kMessageBadExtension = 38;
constexpr int kMessageJpegReadOnly = 59;
constexpr int kMessageBmpReadOnly = 60;
constexpr int kMessageJpegWriteFailed = 29;
constexpr int kMessageBmpOpenFailed = 55;
constexpr int kMessageDiskFull = 28;
constexpr int kMessageBmpWriteFailed = 54;

int ShowMessage(int code, const QString& path = {})
{
    // insert outlives the call, so the pointer handed to the message box stays valid.
    const QByteArray insert = path.toUtf8();
    // A null path sends no insert; an empty but non-null one sends an empty string.
    return CpxMessageBox::ShowMessage(code, path.isNull() ? nullptr : insert.constData());
}

// The extension with its dot, as the file name shows it; empty for a name without one.
QString ExtensionOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    // For example, "pic.BMP" gives ".BMP" and "a.tar.gz" gives ".gz"; the case is kept and
    // compared without it later.
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

bool EndsWithJpegExtension(const QString& name)
{
    const QString lower = name.toLower();
    for (uint32_t id : {DocStringId::JpgExtension, DocStringId::JpegExtension}) {
        // An empty extension resource is skipped; otherwise endsWith would match every name.
        const QString extension = ResourceModule::LoadString(id).toLower();
        if (!extension.isEmpty() && lower.endsWith(extension))
            return true;
    }
    return false;
}

} // namespace

CTestBitmapDoc::CTestBitmapDoc() = default;

CTestBitmapDoc::~CTestBitmapDoc() = default;

CTestBitmapView* CTestBitmapDoc::GetBitmapView() const
{
    // This is null when there is no first view or it is not a CTestBitmapView.
    return dynamic_cast<CTestBitmapView*>(GetFirstView());
}

void CTestBitmapDoc::DeleteContents()
{
    m_pBitmap.reset();
}

// ---------------------------------------------------------------- capture

namespace {

QImage AllocateScreenImage(int width, int height)
{
    return QImage(width, height, QImage::Format_RGB32);
}

// Makes the blank capture image; SetScreenImageMakerForTest swaps it, and passing null puts
// AllocateScreenImage back.
CTestBitmapDoc::ScreenImageMaker g_makeScreenImage = AllocateScreenImage;

} // namespace

void CTestBitmapDoc::SetScreenImageMakerForTest(ScreenImageMaker maker)
{
    g_makeScreenImage = maker ? maker : AllocateScreenImage;
}

bool CTestBitmapDoc::OnNewDocument()
{
    if (!Document::OnNewDocument())
        return false;
    PictureHost* host = PictureHostOf();
    CRZLCDFrame* frame = host ? host->GetLCDFrame() : nullptr;
    // Without a host or an LCD frame, no capture document is made.
    if (!frame)
        return false;
    const bool outline = host->IsCaptureLCDOutsideLine();
    QRect rect;
    if (!host->GetLCDRect(rect))
        return false;
    const int width = rect.width();
    const int height = rect.height();
    if (width <= 0 || height <= 0)
        return false;

    // White first: when the engine cannot paint, the screen is blank rather than
    // whatever the memory held.
    QImage screen = g_makeScreenImage(width, height);
    // A size the image cannot be allocated for makes the new document fail.
    if (screen.isNull())
        return false;
    screen.fill(Qt::white);
    {
        // The painter must end before the image is converted, so it lives only in this block.
        QPainter painter(&screen);
        DrawLCDInto(frame, &painter, width, height);
    }
    QImage picture = ComposeCapture(ScreenToMonochrome(screen), outline);
    if (picture.isNull())
        return false;

    m_pBitmap = std::make_unique<QImage>(std::move(picture));
    m_nWidth = m_pBitmap->width();
    m_nHeight = m_pBitmap->height();
    m_nBitsPixel = uint16_t(m_pBitmap->depth());
    // The host's zoom is forced into kMinZoom to kMaxZoom, so a stored 0 gives kMinZoom.
    m_nZoom = std::clamp(host->GetCaptureLCDBitmapSize(), kMinZoom, kMaxZoom);
    SetModifiedFlag(true);
    // The answer decides whether SaveModified later closes this document without asking.
    m_bCopyAndClose = host->TakeCaptureAndCopy();
    return true;
}

bool CTestBitmapDoc::DrawLCDInto(CRZLCDFrame* frame, QPainter* painter, int width, int height)
{
    // Live drawing stops while the engine paints here; it starts again only when it ran
    // and stopping worked.
    bool restart = false;
    // Live drawing restarts only if the frame was running and SetRunning(false) reported success.
    if (frame->IsRunning())
        restart = frame->SetRunning(false);
    const uint32_t window = frame->WindowId();
    const auto request = [](const CRZLCDFrame::RequestBlock& block) {
        JRAI_RequestResidentTask(JRAI_TASK_DISPLAY, block.data(), 0);
    };
    // The display is sized to the capture first, painted into the image's handle, then given back
    // the frame's own position and size.
    request(CRZLCDFrame::MakeRequest(JRAI_DISPLAY_GEOMETRY, 0, 0, width, height, window));
    {
        // The handle's block ends before the geometry is restored.
        ScopedPainterHandle dc(painter);
        request(CRZLCDFrame::MakeRequest(JRAI_DISPLAY_PAINT, 0, 0, width, height, window, dc.Id()));
    }
    request(CRZLCDFrame::MakeRequest(JRAI_DISPLAY_GEOMETRY, frame->GetX(), frame->GetY(), frame->GetWidth(),
                                     frame->GetHeight(), window));
    if (restart)
        frame->SetRunning(true);
    return true;
}

// ---------------------------------------------------------------- open

bool CTestBitmapDoc::OnOpenDocument(const QString& path)
{
    QByteArray bytes;
    try {
        DiskFile file;
        file.Open(path);
        const uint64_t length = file.GetLength();
        // A file over kOpenLimitMb megabytes is refused as no picture, before anything is read.
        if (length > uint64_t(kOpenLimitMb) * 1024 * 1024) {
            ShowMessage(kMessageNotAPicture, path);
            return false;
        }
        bytes.resize(qsizetype(length));
        // Read may return fewer bytes than asked; the second resize keeps only the bytes read.
        bytes.resize(qsizetype(file.Read(bytes.data(), uint32_t(length))));
    } catch (const FileException&) {
        // The box offers Retry; the open does not retry.
        ShowMessage(kMessageReadFailed, path);
        // Failing to open or read the file makes the open fail, with no picture loaded.
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    bool isShort = false;
    std::optional<LoadedPicture> loaded = LoadBmpPicture(buffer, kOpenLimitMb, &isShort);
    if (!loaded) {
        // A cut file is one that could not be read whole, not one that is no picture.
        ShowMessage(isShort ? kMessageReadFailed : kMessageNotAPicture, path);
        return false;
    }
    // The old picture is dropped only after the new one has loaded, so a failed open keeps it.
    DeleteContents();
    m_pBitmap = std::make_unique<QImage>(std::move(loaded->image));
    m_nBitsPixel = uint16_t(loaded->bitsPerPixel);
    m_nZoom = OpenedPictureZoom(m_pBitmap->width());
    // A picture lower than its zoom keeps at least one row (and column) to show.
    m_nWidth = std::max(1, m_pBitmap->width() / m_nZoom);
    // For example, a picture 300 by 2 at zoom 3 gets width 100 and height 1, not 0.
    m_nHeight = std::max(1, m_pBitmap->height() / m_nZoom);
    SetModifiedFlag(false);
    return true;
}

// ---------------------------------------------------------------- zoom

void CTestBitmapDoc::SetZoom(int zoom)
{
    // A zoom out of range, or the same as the current one, changes nothing and does not mark the
    // document modified.
    if (zoom < kMinZoom || zoom > kMaxZoom || zoom == m_nZoom)
        return;
    m_nZoom = zoom;
    SetModifiedFlag(true);
}

QImage CTestBitmapDoc::CreateZoomedBitmap() const
{
    if (!m_pBitmap)
        return {};
    // Multiplying in 64 bits lets an oversized result be refused rather than wrap around.
    const int64_t width = int64_t(m_nZoom) * m_nWidth;
    const int64_t height = int64_t(m_nZoom) * m_nHeight;
    if (width > INT_MAX || height > INT_MAX)
        return {};
    return ZoomPicture(*m_pBitmap, int(width), int(height));
}

// ---------------------------------------------------------------- save

bool CTestBitmapDoc::OnSaveDocument(const QString& path)
{
    const std::optional<QString> jpg = ResourceModule::FindText(kStringTable, DocStringId::JpgExtension);
    const std::optional<QString> jpeg = ResourceModule::FindText(kStringTable, DocStringId::JpegExtension);
    const std::optional<QString> bmp = ResourceModule::FindText(kStringTable, DocStringId::BmpExtension);
    // Without all three extension strings nothing is saved, and no message is shown.
    if (!jpg || !jpeg || !bmp)
        return false;
    const QString extension = ExtensionOf(path);
    // An empty extension never matches, so a name without a dot gets the bad-extension message.
    const auto same = [&extension](const QString& other) {
        return !extension.isEmpty() && extension.compare(other, Qt::CaseInsensitive) == 0;
    };
    const bool isJpeg = same(*jpg) || same(*jpeg);
    if (!isJpeg && !same(*bmp)) {
        ShowMessage(kMessageBadExtension);
        return false;
    }
    // A read-only file stays as it is: the temporary file's rename would replace it.
    if (QFileInfo::exists(path) && IsReadOnlyFile(path)) {
        // The message names the file type that was asked for.
        ShowMessage(isJpeg ? kMessageJpegReadOnly : kMessageBmpReadOnly, path);
        return false;
    }
    const QImage zoomed = CreateZoomedBitmap();
    // JPEG is always built at 24 bits; BMP uses the bit depth that BmpBitsForDepth gives for the
    // picture's own depth.
    const std::vector<uint8_t> block =
        zoomed.isNull() ? std::vector<uint8_t>()
                        : BuildPackedDib(zoomed, isJpeg ? 24 : BmpBitsForDepth(m_nBitsPixel));
    const bool saved = isJpeg ? SaveJpeg(path, block) : SaveBmp(path, block);
    if (saved)
        SetModifiedFlag(false);
    return saved;
}

void CTestBitmapDoc::ReportRetryable(int code, const QString& path)
{
    // Only a Retry answer sets the flag; nothing here clears it.
    if (ShowMessage(code, path) == IDRETRY)
        m_bRetrySave = true;
}

bool CTestBitmapDoc::SaveBmp(const QString& path, const std::vector<uint8_t>& block)
{
    // An empty block, for example from a zoom that overflowed, is reported as a write failure.
    if (block.empty()) {
        ReportRetryable(kMessageBmpWriteFailed, path);
        return false;
    }
    AtomicSaveFile file;
    try {
        file.Open(path);
    } catch (const FileException&) {
        ReportRetryable(kMessageBmpOpenFailed, path);
        return false;
    }
    try {
        const std::vector<uint8_t> header = BmpFileHeader(block);
        file.Write(header.data(), uint32_t(header.size()));
        file.Write(block.data(), uint32_t(block.size()));
        file.Commit();
    } catch (const FileException& error) {
        // A full disk gets its own message, which offers no Retry; every other write error can ask
        // for one.
        file.Abort();
        if (error.m_cause == FileException::diskFull)
            ShowMessage(kMessageDiskFull, path);
        else
            ReportRetryable(kMessageBmpWriteFailed, path);
        return false;
    }
    return true;
}

bool CTestBitmapDoc::SaveJpeg(const QString& path, const std::vector<uint8_t>& block)
{
    PictureHost* host = PictureHostOf();
    const int stored = host ? host->JpegQuality() : 0;
    // With no host, or a stored quality outside 1 to 100, kDefaultJpegQuality is used.
    const int quality = stored >= 1 && stored <= 100 ? stored : kDefaultJpegQuality;

    // The stream is written in memory first; only a complete stream reaches the file.
    char* data = nullptr;
    size_t size = 0;
    bool written = false;
    if (!block.empty()) {
        // open_memstream grows data itself; data and size hold the final buffer only after fclose.
        if (FILE* stream = open_memstream(&data, &size)) {
            written =
                WriteJpegFile(reinterpret_cast<const BITMAPINFO*>(block.data()), quality, false, stream) &&
                std::fflush(stream) == 0 && !std::ferror(stream);
            // A failed close marks the stream as not written even if the writes succeeded.
            written = std::fclose(stream) == 0 && written;
        }
    }
    // Write takes a 32-bit length, so a larger stream is treated as a failure.
    if (written && size <= UINT32_MAX) {
        AtomicSaveFile file;
        try {
            file.Open(path);
            file.Write(data, uint32_t(size));
            file.Commit();
        } catch (const FileException&) {
            written = false;
        }
    } else {
        written = false;
    }
    // data stays null when no stream was opened, and freeing null does nothing.
    std::free(data);
    if (!written)
        ReportRetryable(kMessageJpegWriteFailed, path);
    return written;
}

bool CTestBitmapDoc::SaveModified()
{
    // The one-step copy has done its job: it closes without a question.
    if (m_bCopyAndClose) {
        // Clearing the flag means a later close asks again as usual.
        m_bCopyAndClose = false;
        return true;
    }
    if (!IsModified())
        return true;
    const int answer = ShowMessage(kMessageSaveChanges);
    if (answer == IDNO)
        return true;
    // Cancel, or a save that failed, keeps the document open, and the host's next model is
    // cleared.
    if (answer == IDYES && DoFileSave())
        return true;
    if (PictureHost* host = PictureHostOf())
        host->ClearNextModel();
    return false;
}

bool CTestBitmapDoc::AddsToRecentFiles(const QString& name) const
{
    // JPEG names, compared without case, are kept out of the recent-files list.
    return !EndsWithJpegExtension(name);
}
