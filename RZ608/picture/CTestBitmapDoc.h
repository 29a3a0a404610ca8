// picture/: screen captures: picture documents, view, frame and tool bar, BMP and JPEG files, and the host
// interface the main window implements. It includes its own headers and those of base/, documents/,
// enginehost/ and messages/ (RZ608/Layers.cmake); outside RZ608/ it builds on common/, platform/ and
// libjpeg.

#pragma once

// The picture document: one capture of the calculator screen (a one-bit picture) or a
// picture read from a BMP file, shown at a whole zoom, saved as BMP or JPEG at that zoom.
//
// A capture asks the main window (through PictureHost) for the screen window and the
// screen rectangle and has the engine's display task paint the screen into a picture of
// its own, pausing the screen window's live drawing meanwhile. One Step Capture & Copy
// hands its flag to the one document it makes (m_bCopyAndClose): that document's view
// copies it and closes it once, and its save question is skipped.
#include "documents/Document.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

class CRZLCDFrame;
class CTestBitmapView;
class QPainter;

class CTestBitmapDoc : public Document {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 10;
    static constexpr int kDefaultJpegQuality = 81;
    // Qt's own allocation limit for reading pictures; larger files are not read at all.
    static constexpr int kOpenLimitMb = 256;

    CTestBitmapDoc();
    ~CTestBitmapDoc() override;

    bool IsPictureDocument() const override { return true; }
    CTestBitmapView* GetBitmapView() const;

    // The capture.
    bool OnNewDocument() override;
    // Makes the image a capture paints the screen into, before the capture whitens it.
    // Tests hand out memory that is not blank, so that a screen left as allocated
    // shows; null restores the plain allocation.
    using ScreenImageMaker = QImage (*)(int width, int height);
    static void SetScreenImageMakerForTest(ScreenImageMaker maker);
    // Reads a BMP file: message 50 when the file cannot be read or is shorter than its
    // header's pixel data, 25 when it is no picture (or too large to read).
    bool OnOpenDocument(const QString& path) override;
    // The extension decides: ".jpg" and ".jpeg" JPEG, ".bmp" BMP, any letter case.
    bool OnSaveDocument(const QString& path) override;
    bool SaveModified() override;
    // Only BMP names join the recent-file list: a JPEG does not open again as a picture.
    bool AddsToRecentFiles(const QString& name) const override;
    void DeleteContents() override;

    // Zoom 1..10; a different zoom marks the document modified.
    void SetZoom(int zoom);
    int GetZoom() const { return m_nZoom; }
    QSize GetPictureSize() const { return QSize(m_nWidth, m_nHeight); }
    // The picture at its zoom (Format_RGB32); null without a picture or when it cannot
    // be made.
    QImage CreateZoomedBitmap() const;
    // Has the engine paint the screen into the painter at width x height. Always true:
    // the engine's answers are not examined.
    bool DrawLCDInto(CRZLCDFrame* frame, QPainter* painter, int width, int height);

    std::unique_ptr<QImage> m_pBitmap;
    int m_nZoom = kMinZoom;
    int m_nWidth = 0;
    int m_nHeight = 0;
    uint16_t m_nBitsPixel = 0;
    bool m_bCopyAndClose = false;

private:
    bool SaveBmp(const QString& path, const std::vector<uint8_t>& block);
    bool SaveJpeg(const QString& path, const std::vector<uint8_t>& block);
    // A message whose Retry asks for the save again.
    void ReportRetryable(int code, const QString& path);
};
