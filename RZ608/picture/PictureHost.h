#pragma once

// What the picture documents, views, frames and the picture bar ask of the application
// and its main window. The main window (CMainFrame) implements it; tests use a stand-in.
// The picture side reaches them only through PictureHostOf(), which is null when the
// main window is not such a host; then a capture fails and the rest takes defaults.
class CRZLCDFrame;
class QRect;

class PictureHost {
public:
    virtual ~PictureHost() = default;

    // The screen window the engine draws the calculator screen into; null without one.
    virtual CRZLCDFrame* GetLCDFrame() = 0;
    // The device's screen rectangle at zoom 1; false, and the rectangle untouched,
    // without a device.
    virtual bool GetLCDRect(QRect& rect) const = 0;
    // The Window commands arrange the document windows now.
    virtual bool IsTiling() const = 0;
    virtual bool IsCascading() const = 0;
    // The settings CaptureLCDBitmapSize (the next capture's zoom), CaptureLCDOutsideLine
    // and JpegCompressPercentage, as stored.
    virtual int GetCaptureLCDBitmapSize() const = 0;
    virtual void SetCaptureLCDBitmapSize(int size) = 0;
    virtual bool IsCaptureLCDOutsideLine() const = 0;
    virtual int JpegQuality() const = 0;
    // One Step Capture & Copy's flag: returns it and clears it.
    virtual bool TakeCaptureAndCopy() = 0;
    // Forgets the model chosen for the next start (the application's next-model text).
    virtual void ClearNextModel() = 0;
};

// The application's main window when it is a picture host, else nullptr.
PictureHost* PictureHostOf();
