// The bytes a picture is saved as: the BMP file, our colour tables, the JPEG writer
// (read back with libjpeg) and the BMP reader.
#include "Dib.h"
#include "PictureTestSupport.h"
#include "picture/BmpLoader.h"
#include "picture/JpegWriter.h"
#include "picture/PackedDib.h"
#include "picture/PictureFunctions.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The capture of a blank screen, as the document holds it.
QImage BlankCapture(bool outline)
{
    QImage screen(128, 64, QImage::Format_RGB32);
    screen.fill(qRgb(0xC6, 0xD3, 0xB8));
    return ComposeCapture(ScreenToMonochrome(screen), outline);
}

std::vector<uint8_t> BmpFile(const QImage& zoomed, int bits)
{
    std::vector<uint8_t> block = BuildPackedDib(zoomed, bits);
    std::vector<uint8_t> file = BmpFileHeader(block);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return DibField<uint32_t>(bytes.data(), offset);
}

QImage RandomPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(17);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

QByteArray FixtureBytes(const char* name)
{
    QFile file(QStringLiteral(PICTURE_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<LoadedPicture> Load(QByteArray bytes, bool* isShort = nullptr)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (isShort)
        *isShort = IsShortBmp(buffer);
    return LoadBmpPicture(buffer, 256);
}

// The colour indexes a run-length picture holds, top row first.
std::vector<std::vector<int>> Indexes(const QImage& image)
{
    std::vector<std::vector<int>> rows(size_t(image.height()), std::vector<int>(size_t(image.width())));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            rows[size_t(y)][size_t(x)] = image.pixelIndex(x, y);
    return rows;
}

} // namespace

TEST(picture_Bmp, AnOutlineCaptureAtZoom3IsWrittenByteForByte)
{
    const QImage zoomed = ZoomPicture(BlankCapture(true), 396, 204);
    const std::vector<uint8_t> file = BmpFile(zoomed, 1);
    ASSERT_EQ(file.size(), 10670u);
    const std::vector<uint8_t> head = {0x42, 0x4D, 0xAE, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x3E, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x8C, 0x01,
                                       0x00, 0x00, 0xCC, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 30), head);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 30, file.begin() + 54), std::vector<uint8_t>(24, 0));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 62),
              (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
    // The bottom border (three rows at zoom 3), then the white ring's first row.
    const auto row = [&](int n) {
        return std::vector<uint8_t>(file.begin() + 62 + 52 * n, file.begin() + 62 + 52 * (n + 1));
    };
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(row(n), std::vector<uint8_t>(52, 0)) << n;
    std::vector<uint8_t> ring = {0x1F};
    ring.insert(ring.end(), 48, 0xFF);
    ring.insert(ring.end(), {0x80, 0x00, 0x00});
    EXPECT_EQ(row(3), ring);
}

TEST(picture_Bmp, SizesOffsetsAndRowsFollowTheDepth)
{
    const std::vector<uint8_t> plain = BmpFile(ZoomPicture(BlankCapture(false), 128, 64), 1);
    EXPECT_EQ(plain.size(), 1086u);
    EXPECT_EQ(U32(plain, 10), 62u);

    const std::pair<int, int> depths[] = {{1, 1},  {2, 4},   {4, 4},   {5, 8},  {8, 8},
                                          {9, 24}, {16, 24}, {24, 24}, {32, 24}};
    for (const auto& [depth, bits] : depths)
        EXPECT_EQ(BmpBitsForDepth(depth), bits) << depth;

    // Width 133, one row of white: the rows' lengths, the pixel offsets and zero padding.
    QImage white(133, 2, QImage::Format_RGB32);
    white.fill(Qt::white);
    struct Case {
        int bits;
        uint32_t offset;
        uint32_t row;
    };
    for (const Case c : {Case{1, 62, 20}, Case{4, 118, 68}, Case{8, 1078, 136}, Case{24, 54, 400}}) {
        const std::vector<uint8_t> file = BmpFile(white, c.bits);
        EXPECT_EQ(U32(file, 10), c.offset) << c.bits;
        EXPECT_EQ(U32(file, 2), c.offset + 2 * c.row) << c.bits;
        ASSERT_EQ(file.size(), c.offset + 2 * c.row) << c.bits;
        const uint32_t used = uint32_t((133 * c.bits + 7) / 8);
        for (uint32_t i = used; i < c.row; ++i)
            EXPECT_EQ(file[c.offset + i], 0) << c.bits << " byte " << i;
        // The last pixels' byte holds no bits past the picture.
        if (c.bits == 1)
            EXPECT_EQ(file[c.offset + used - 1], 0xF8) << "pixels 128 to 132";
        if (c.bits == 4)
            EXPECT_EQ(file[c.offset + used - 1], 0xF0) << "pixel 132";
    }
}

TEST(picture_Bmp, TwentyFourBitsComeBackExactly)
{
    const QImage picture = RandomPicture(37, 11);
    const std::vector<uint8_t> file = BmpFile(picture, 24);
    QByteArray bytes(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const std::optional<LoadedPicture> loaded = LoadBmpPicture(buffer, 256);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bitsPerPixel, 24);
    EXPECT_EQ(loaded->image.convertToFormat(QImage::Format_RGB32), picture);
}

// Qt's reader keeps the rows a cut file lacks as whatever the memory held (under the
// sanitizers a fixed pattern), so every length short of the pixel data is tried: in the
// pixels, in a gap the pixel offset skips, and in masks the pixel offset points at.
TEST(picture_Bmp, AFileShorterThanItsPixelDataIsRefusedAtEveryLength)
{
    for (const char* name :
         {"capture_x3.bmp", "depth4.bmp", "depth8.bmp", "depth16.bmp", "depth24.bmp", "depth32.bmp",
          "topdown.bmp", "core.bmp", "rle8.bmp", "gap8.bmp", "gap24.bmp", "rle8_gap.bmp", "bitfields16.bmp",
          "bitfields32.bmp", "header52.bmp", "header56.bmp"}) {
        const QByteArray whole = FixtureBytes(name);
        ASSERT_FALSE(whole.isEmpty()) << name;
        const std::optional<LoadedPicture> full = Load(whole);
        ASSERT_TRUE(full) << name;
        // Shorter than its headers it is no BMP at all; from there on it is a short one.
        const qsizetype headers =
            qsizetype(kBitmapFileHeaderSize + DibField<uint32_t>(whole.constData(), 14));
        for (qsizetype length = 0; length < whole.size(); ++length) {
            bool isShort = false;
            ASSERT_FALSE(Load(whole.left(length), &isShort)) << name << " cut to " << length;
            EXPECT_EQ(isShort, length >= headers) << name << " cut to " << length;
        }
        bool isShort = true;
        const std::optional<LoadedPicture> longer = Load(whole + QByteArray(9, '\x5A'), &isShort);
        ASSERT_TRUE(longer) << name;
        EXPECT_FALSE(isShort) << name;
        EXPECT_EQ(longer->image, full->image) << name << ": bytes past the pixels change nothing";
    }
}

// The pixels begin at the file header's offset, past a gap after the colour table (whose
// bytes would draw runs of index 200), and after the masks where the offset points at
// them: each picture is its twin's without the gap.
TEST(picture_Bmp, PixelsBeginAtTheirOffsetOrAfterTheHeaders)
{
    const std::pair<const char*, const char*> twins[] = {
        {"gap8.bmp", "depth8.bmp"},
        {"gap24.bmp", "depth24.bmp"},
        {"rle8_gap.bmp", "rle8.bmp"},
        {"bitfields16.bmp", "depth16.bmp"},
        {"bitfields32.bmp", "depth32.bmp"},
        // The masks in the header: five-five-five, and red and blue traded with an alpha
        // mask over bytes that are not opaque.
        {"header52.bmp", "depth16.bmp"},
        {"header56.bmp", "depth32.bmp"},
    };
    for (const auto& [name, twin] : twins) {
        const std::optional<LoadedPicture> loaded = Load(FixtureBytes(name));
        const std::optional<LoadedPicture> expected = Load(FixtureBytes(twin));
        ASSERT_TRUE(loaded) << name;
        ASSERT_TRUE(expected) << twin;
        EXPECT_EQ(loaded->bitsPerPixel, expected->bitsPerPixel) << name;
        EXPECT_EQ(loaded->image, expected->image) << name;
    }
}

// Qt keeps a pixel index past the file's colour table as it is, and reads past the table
// where it compares two such pictures.
TEST(picture_Bmp, PixelsPastTheColourTableAreBlackEntries)
{
    QByteArray bytes = FixtureBytes("depth4.bmp");
    ASSERT_FALSE(bytes.isEmpty());
    // Two colours used: the other fourteen indexes name no entry.
    const qsizetype used = qsizetype(kBitmapFileHeaderSize + offsetof(BITMAPINFOHEADER, biClrUsed));
    bytes[used] = 2;
    const std::optional<LoadedPicture> loaded = Load(bytes);
    ASSERT_TRUE(loaded);
    const QImage& image = loaded->image;
    int past = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int index = image.pixelIndex(x, y);
            ASSERT_LT(index, image.colorCount()) << x << "," << y;
            past += index >= 2;
            if (index >= 2)
                EXPECT_EQ(image.color(index), qRgb(0, 0, 0));
        }
    }
    EXPECT_GT(past, 0) << "the fixture uses more than two colours";
}

TEST(picture_Bmp, PixelsNoRunGivesAreIndexZero)
{
    struct Run {
        int row; // from the top
        int from;
        int to; // past the last
        int index;
    };
    struct Case {
        const char* name;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        // A jump of 5 right and 3 up between two runs, then the end of the bitmap.
        {"rle8_gaps.bmp", {{9, 0, 5, 7}, {6, 10, 15, 9}}},
        // The second run's colour byte is past the file's end.
        {"rle8_cut.bmp", {{9, 0, 20, 7}}},
    };
    for (const Case& c : cases) {
        const std::optional<LoadedPicture> loaded = Load(FixtureBytes(c.name));
        ASSERT_TRUE(loaded) << c.name;
        ASSERT_EQ(loaded->image.size(), QSize(20, 10)) << c.name;
        std::vector<std::vector<int>> expected(10, std::vector<int>(20, 0));
        for (const Run& run : c.runs)
            std::fill(expected[size_t(run.row)].begin() + run.from,
                      expected[size_t(run.row)].begin() + run.to, run.index);
        EXPECT_EQ(Indexes(loaded->image), expected) << c.name;
    }
}

TEST(picture_Bmp, ColoursTakeTheNearestEntryTiesToTheLowerIndex)
{
    struct Case {
        int bits;
        QRgb color;
        int index;
    };
    const Case cases[] = {
        {1, qRgb(127, 127, 128), 0},     {1, qRgb(128, 127, 128), 1},    {1, qRgb(0xC6, 0xD3, 0xB8), 1},
        {4, qRgb(0xC0, 0xC0, 0xC0), 7},  {4, qRgb(0x90, 0x90, 0x90), 8}, {4, qRgb(0x40, 0, 0), 0},
        {4, qRgb(0xFF, 0xFF, 0xFE), 15}, {4, qRgb(0, 0, 0xF0), 12},      {8, qRgb(0x33, 0x66, 0x99), 51},
        {8, qRgb(6, 6, 6), 216},         {8, qRgb(249, 249, 249), 255},  {8, qRgb(0xFF, 0, 0), 180},
        {8, qRgb(3, 3, 3), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DibColorIndex(c.bits, c.color), c.index) << c.bits << " " << std::hex << c.color;

    const auto table8 = DibColorTable(8);
    ASSERT_EQ(table8.size(), 256u);
    EXPECT_EQ(table8[216].rgbRed, 6);
    EXPECT_EQ(table8[255].rgbRed, 249);
    EXPECT_EQ(DibColorTable(4)[9].rgbRed, 0xFF);
    EXPECT_EQ(DibColorTable(4)[9].rgbBlue, 0);

    // The 8-bit search takes shortcuts; it must agree with a search of the whole table.
    const auto brute = [&](QRgb color) {
        int best = 0;
        int bestDistance = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const int dr = qRed(color) - table8[size_t(i)].rgbRed;
            const int dg = qGreen(color) - table8[size_t(i)].rgbGreen;
            const int db = qBlue(color) - table8[size_t(i)].rgbBlue;
            if (dr * dr + dg * dg + db * db < bestDistance) {
                bestDistance = dr * dr + dg * dg + db * db;
                best = i;
            }
        }
        return best;
    };
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7)
                ASSERT_EQ(DibColorIndex(8, qRgb(r, g, b)), brute(qRgb(r, g, b))) << r << "," << g << "," << b;
    for (int level = 0; level < 256; ++level)
        ASSERT_EQ(DibColorIndex(8, qRgb(level, level, level)), brute(qRgb(level, level, level))) << level;
}

TEST(picture_Bmp, PixelsArePackedHighBitsFirstBottomRowFirst)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    // Top row: red, green, blue; bottom row: white, black, grey.
    const QRgb top[3] = {qRgb(0xFF, 0, 0), qRgb(0, 0xFF, 0), qRgb(0, 0, 0xFF)};
    const QRgb bottom[3] = {qRgb(0xFF, 0xFF, 0xFF), qRgb(0, 0, 0), qRgb(0x80, 0x80, 0x80)};
    for (int x = 0; x < 3; ++x) {
        picture.setPixel(x, 0, top[x]);
        picture.setPixel(x, 1, bottom[x]);
    }
    const std::vector<uint8_t> four = BuildPackedDib(picture, 4);
    const size_t pixels4 = 40 + 64;
    EXPECT_EQ(four[pixels4], 0xF0);     // white, black
    EXPECT_EQ(four[pixels4 + 1], 0x80); // grey
    EXPECT_EQ(four[pixels4 + 4], 0x9A); // red, green
    EXPECT_EQ(four[pixels4 + 5], 0xC0); // blue

    const std::vector<uint8_t> rgb = BuildPackedDib(picture, 24);
    const size_t topRow = 40 + 12;
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + long(topRow), rgb.begin() + long(topRow) + 9),
              (std::vector<uint8_t>{0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}));
    EXPECT_TRUE(BuildPackedDib(picture, 16).empty());
}

// ---------------------------------------------------------------- JPEG

namespace {

// The writer's output into memory; nullopt when it refused.
std::optional<QByteArray> Encode(const std::vector<uint8_t>& block, int quality, bool progressive = false)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    const bool written =
        WriteJpegFile(block.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(block.data()), quality,
                      progressive, stream);
    std::fclose(stream);
    QByteArray bytes(data, qsizetype(size));
    std::free(data);
    if (!written) {
        EXPECT_TRUE(bytes.isEmpty()) << "a refused picture wrote " << bytes.size() << " bytes";
        return std::nullopt;
    }
    return bytes;
}

} // namespace

TEST(picture_Jpeg, ABaselineJfifStreamAtTheQualityGiven)
{
    const std::vector<uint8_t> block = BuildPackedDib(ZoomPicture(BlankCapture(true), 396, 204), 24);
    struct Case {
        int quality;
        int quantizer;
    };
    for (const Case c : {Case{81, 6}, Case{50, 16}, Case{1, 255}}) {
        const auto bytes = Encode(block, c.quality);
        ASSERT_TRUE(bytes) << c.quality;
        const JpegFacts decoded = ReadJpeg(*bytes);
        ASSERT_TRUE(decoded.ok) << c.quality;
        EXPECT_EQ(decoded.width, 396);
        EXPECT_EQ(decoded.height, 204);
        EXPECT_EQ(decoded.components, 3);
        EXPECT_FALSE(decoded.progressive);
        EXPECT_TRUE(decoded.jfif);
        EXPECT_EQ(decoded.firstLuminanceQuantizer, c.quantizer) << c.quality;
    }
    const auto progressive = Encode(block, 81, true);
    ASSERT_TRUE(progressive);
    EXPECT_TRUE(ReadJpeg(*progressive).progressive);
}

TEST(picture_Jpeg, TheTopRowComesFirstInRedGreenBlue)
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0xFF));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            picture.setPixel(x, y, qRgb(0xFF, 0, 0));
    const auto bytes = Encode(BuildPackedDib(picture, 24), 95);
    ASSERT_TRUE(bytes);
    const JpegFacts decoded = ReadJpeg(*bytes);
    ASSERT_TRUE(decoded.ok);
    const auto at = [&](int x, int y, int channel) {
        return decoded.rgb[size_t((y * 32 + x) * 3 + channel)];
    };
    EXPECT_GT(at(4, 4, 0), 0xE0);
    EXPECT_LT(at(4, 4, 2), 0x20);
    EXPECT_LT(at(4, 28, 0), 0x20);
    EXPECT_GT(at(4, 28, 2), 0xE0);
}

TEST(picture_Jpeg, RefusesWhatItCannotWriteAndWritesNothing)
{
    const std::vector<uint8_t> good = BuildPackedDib(ZoomPicture(BlankCapture(false), 128, 64), 24);
    struct Case {
        const char* what;
        size_t offset;
        int size;
        int64_t value;
    };
    const Case cases[] = {
        {"planes 2", offsetof(BITMAPINFOHEADER, biPlanes), 2, 2},
        {"compression 1", offsetof(BITMAPINFOHEADER, biCompression), 4, 1},
        {"colours used 2", offsetof(BITMAPINFOHEADER, biClrUsed), 4, 2},
        {"bits 8", offsetof(BITMAPINFOHEADER, biBitCount), 2, 8},
        {"bits 1", offsetof(BITMAPINFOHEADER, biBitCount), 2, 1},
        {"width 0", offsetof(BITMAPINFOHEADER, biWidth), 4, 0},
        {"height -5", offsetof(BITMAPINFOHEADER, biHeight), 4, -5},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = good;
        if (c.size == 2)
            SetDibField<uint16_t>(block.data(), c.offset, uint16_t(c.value));
        else
            SetDibField<int32_t>(block.data(), c.offset, int32_t(c.value));
        EXPECT_FALSE(Encode(block, 81)) << c.what;
    }
    EXPECT_FALSE(Encode({}, 81)) << "no bitmap";
    EXPECT_FALSE(WriteJpegFile(reinterpret_cast<const BITMAPINFO*>(good.data()), 81, false, nullptr))
        << "no file";

    // A stream already in error: reading from one opened for writing sets its error.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("x.jpg")).toLocal8Bit();
    FILE* stream = std::fopen(path.constData(), "w");
    ASSERT_NE(stream, nullptr);
    (void)std::fgetc(stream);
    ASSERT_TRUE(std::ferror(stream));
    EXPECT_FALSE(WriteJpegFile(reinterpret_cast<const BITMAPINFO*>(good.data()), 81, false, stream));
    std::fclose(stream);
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(path)).size(), 0);
}

TEST(picture_Jpeg, APictureLibjpegCannotTakeFailsSilently)
{
    // 70000 is beyond JPEG's 65500; the header alone is enough for the writer to fail.
    std::vector<uint8_t> block = BuildPackedDib(ZoomPicture(BlankCapture(false), 128, 64), 24);
    SetDibField<int32_t>(block.data(), offsetof(BITMAPINFOHEADER, biWidth), 70000);
    SetDibField<int32_t>(block.data(), offsetof(BITMAPINFOHEADER, biHeight), 1);
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteJpegFile(reinterpret_cast<const BITMAPINFO*>(block.data()), 81, false, stream));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::fclose(stream);
    std::free(data);
}
