// Writes the picture files other programs are to open, into the folder given: captures
// with and without the outline at zoom 1 and 3, colour pictures at 4, 8 and 24 bits, JPEG
// at quality 81 (.jpg and .jpeg) and 50, and the zoom-5 capture both as our JPEG and as
// a PPM of the same pixels for cjpeg. Exit code 0 when every file was written.
#include "messages/EnglishTexts.h"
#include "../../support/AnsweringBoxes.h"
#include "picture/CTestBitmapDoc.h"
#include "picture/JpegWriter.h"
#include "picture/PackedDib.h"
#include "picture/PictureFunctions.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

namespace {

// A calculator screen: dots exactly black on the screen's green, in a few shapes.
QImage Screen()
{
    QImage screen(128, 64, QImage::Format_RGB32);
    screen.fill(qRgb(0xC6, 0xD3, 0xB8));
    for (int x = 8; x < 120; ++x)
        screen.setPixel(x, 10, qRgb(0, 0, 0));
    for (int y = 20; y < 56; ++y)
        for (int x = 20 + (y % 2); x < 60; x += 2)
            screen.setPixel(x, y, qRgb(0, 0, 0));
    for (int y = 24; y < 48; ++y)
        for (int x = 80; x < 110; ++x)
            screen.setPixel(x, y, qRgb(0, 0, 0));
    return screen;
}

QImage Colours()
{
    QImage picture(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 8, (x + y) * 2));
    return picture;
}

bool Save(const QImage& picture, int bits, int zoom, const QString& path)
{
    CTestBitmapDoc document;
    document.m_pBitmap = std::make_unique<QImage>(picture);
    document.m_nBitsPixel = uint16_t(bits);
    document.m_nWidth = picture.width();
    document.m_nHeight = picture.height();
    document.m_nZoom = zoom;
    const bool saved = document.OnSaveDocument(path);
    if (!saved)
        std::fprintf(stderr, "not saved: %s\n", qPrintable(path));
    return saved;
}

bool SaveJpeg(const QImage& zoomed, int quality, const QString& path)
{
    const std::vector<uint8_t> block = BuildPackedDib(zoomed, 24);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    const bool written =
        WriteJpegFile(reinterpret_cast<const BITMAPINFO*>(block.data()), quality, false, file);
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_samples FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const auto at = [&folder](const char* name) { return folder.filePath(QLatin1String(name)); };
    AnsweringBoxes boxes(AnsweringBoxes::Log::KeepAndPrint);
    InstallEnglishTexts();

    const QImage mono = ScreenToMonochrome(Screen());
    const QImage framed = ComposeCapture(mono, true);
    bool ok = Save(framed, 1, 1, at("outline_x1.bmp")) && Save(framed, 1, 3, at("outline_x3.bmp")) &&
              Save(ComposeCapture(mono, false), 1, 1, at("plain_x1.bmp")) &&
              Save(Colours(), 4, 1, at("colour4.bmp")) && Save(Colours(), 8, 1, at("colour8.bmp")) &&
              Save(Colours(), 24, 1, at("colour24.bmp")) && Save(framed, 1, 3, at("outline_x3.jpg")) &&
              Save(framed, 1, 3, at("outline_x3.jpeg")) &&
              SaveJpeg(ZoomPicture(framed, 396, 204), 50, at("outline_x3_q50.jpg"));
    const QImage five = ZoomPicture(framed, 660, 340);
    ok = ok && Save(framed, 1, 5, at("outline_x5.jpg")) && five.save(at("outline_x5.ppm"), "PPM");
    return ok ? 0 : 1;
}
