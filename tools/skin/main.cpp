// Draws the Lumbra skin at build time: 1000 key bitmaps (50 keys, 4 looks, 5 sizes), the
// key pad and screen bar backgrounds, the splash picture and the icons, as PNG files
// with a resource list (qrc) that the plug-in compiles in; and, for people, one review
// picture per size with the keys placed on the key pad.
//
// lumbra_skingen --out <folder> --regular <DejaVuSans.ttf> --bold <DejaVuSans-Bold.ttf>
//                [--review <folder>]
#include "KeyPadTables.h"
#include "SkinPainter.h"
#include "SkinStyle.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

using namespace Lumbra;

namespace {

// Saves PNG files under one folder and records the relative path of each successful save, so the
// resource list names exactly the files written. A failed save is reported and left out of the
// list.
class Writer {
public:
    explicit Writer(const QString& folder) : m_folder(folder) {}

    bool Save(const QString& relativePath, const QImage& image)
    {
        const QString path = m_folder + QLatin1Char('/') + relativePath;
        // Parent folders such as skin/ and icons/ are created first, because the image save does
        // not create them.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        m_files << relativePath;
        return true;
    }

    bool WriteResourceList(const QString& name)
    {
        // Sorting lists the files in path order rather than in save order.
        m_files.sort();
        QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/lumbra\">\n";
        for (const QString& file : m_files)
            qrc += "  <file>" + file.toUtf8() + "</file>\n";
        qrc += "</qresource>\n</RCC>\n";
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any earlier list untouched.
        QSaveFile out(m_folder + QLatin1Char('/') + name);
        return out.open(QIODevice::WriteOnly) && out.write(qrc) == qrc.size() && out.commit();
    }

private:
    QString m_folder;
    QStringList m_files;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption out("out", "folder of the skin", "folder");
    const QCommandLineOption regular("regular", "regular label font file", "file");
    const QCommandLineOption bold("bold", "bold label font file", "file");
    const QCommandLineOption review("review", "folder of the review pictures", "folder");
    parser.addOptions({out, regular, bold, review});
    parser.process(app);
    if (!parser.isSet(out) || !parser.isSet(regular) || !parser.isSet(bold)) {
        std::fprintf(stderr, "usage: %s --out <folder> --regular <ttf> --bold <ttf> [--review <folder>]\n",
                     argv[0]);
        // Exit code 2 means wrong usage. Code 1 below means a load or write failed.
        return 2;
    }
    if (!SkinStyle::LoadFonts(parser.value(regular), parser.value(bold))) {
        std::fprintf(stderr, "cannot load the label fonts\n");
        return 1;
    }

    Writer writer(parser.value(out));
    // Failures are collected with &= so one failed save does not stop the rest; the exit code then
    // reports any failure.
    bool ok = true;
    QImage keyPad0;
    QImage lcdBar0;
    for (int size = 0; size < kSizeCount; ++size) {
        const QImage background = PaintKeyPadBackground(size);
        const QImage lcd = PaintLCDBackground(size);
        ok &= writer.Save(QStringLiteral("skin/%1.png").arg(kKeyPadBackgroundIds[size]), background);
        ok &= writer.Save(QStringLiteral("skin/%1.png").arg(kLCDBackgroundIds[size]), lcd);

        std::vector<QImage> upBitmaps;
        const KeyPadEntry* table = kKeyPadTables[size].entries;
        for (int i = 0; i < kKeyPadEntryCount; ++i) {
            const std::vector<QImage> looks = PaintKeyBitmaps(background, size, i);
            // The ids are in the order up, down, focus, disabled, which is taken to match the
            // order of the looks returned.
            const int32_t ids[] = {table[i].up, table[i].down, table[i].focus, table[i].disabled};
            for (size_t look = 0; look < looks.size(); ++look)
                ok &= writer.Save(QStringLiteral("skin/%1.png").arg(ids[look]), looks[look]);
            // The first look is the up bitmap, collected in entry order for ComposeKeyPad.
            upBitmaps.push_back(looks[0]);
        }
        const QImage composed = ComposeKeyPad(background, size, upBitmaps);
        // The size-0 pictures are kept for the splash, which is painted after the loop.
        if (size == 0) {
            keyPad0 = composed;
            lcdBar0 = lcd;
        }
        // Review pictures are saved directly rather than through the writer, so they stay out of
        // the resource list.
        if (parser.isSet(review)) {
            const QString path = parser.value(review) + QStringLiteral("/keypad-size%1.png").arg(size);
            QDir().mkpath(parser.value(review));
            ok &= composed.save(path, "PNG");
        }
    }
    ok &= writer.Save(QStringLiteral("skin/%1.png").arg(kSplashBitmapId), PaintSplash(lcdBar0, keyPad0));
    // Each icon size gives two files named id-pixels, so 32 pixels gives "<id>-32.png" for each
    // icon.
    for (int pixels : kIconSizes) {
        ok &= writer.Save(QStringLiteral("icons/%1-%2.png").arg(kMainIconId).arg(pixels),
                          PaintCalculatorIcon(pixels));
        ok &= writer.Save(QStringLiteral("icons/%1-%2.png").arg(kDocIconId).arg(pixels),
                          PaintKeyLogIcon(pixels));
    }
    // The list is written last, so it covers every file saved above.
    ok &= writer.WriteResourceList(QStringLiteral("lumbra_skin.qrc"));
    return ok ? 0 : 1;
}
