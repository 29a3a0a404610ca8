// Glyph lookups as the key-log view makes them for every character it scans (tables
// built), a scan of 1 MB of key-log text, and one switch of the key-pad size.
#include "BenchApplication.h"
#include "RZDevice1.h"
#include "RZDialogBar.h"
#include "RZMessages.h"

#include <QMainWindow>
#include <random>
#include <vector>

namespace {

// Characters of a key log: runs in the key-top faces and in an ordinary text face.
struct KeyLogText {
    std::vector<uint8_t> characters;
    std::vector<const char*> faces;
};

KeyLogText MakeKeyLogText(size_t size)
{
    static const char* const kFaces[] = {"DZW01", "DZW02", "DZW03", "DZW04", "Arial"};
    std::mt19937 random(42);
    KeyLogText text;
    text.characters.resize(size);
    text.faces.resize(size);
    const char* face = kFaces[0];
    for (size_t i = 0; i < size; ++i) {
        if (random() % 16 == 0)
            face = kFaces[random() % 5];
        text.characters[i] = uint8_t(0x20 + random() % 0x60);
        text.faces[i] = face;
    }
    return text;
}

void BM_IsKeyGlyph(benchmark::State& state)
{
    CRZDevice1 device;
    device.IsKeyGlyph('O', "DZW01");
    uint8_t glyph = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(device.IsKeyGlyph(glyph++, "DZW02"));
}
BENCHMARK(BM_IsKeyGlyph);

void BM_IsKeyGlyphEx(benchmark::State& state)
{
    CRZDevice1 device;
    device.IsKeyGlyphEx('O', "DZW01");
    uint8_t glyph = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(device.IsKeyGlyphEx(glyph++, "DZW04"));
}
BENCHMARK(BM_IsKeyGlyphEx);

void BM_GetKeyNameByGlyph(benchmark::State& state)
{
    CRZDevice1 device;
    device.BuildKeyGlyphTable();
    uint8_t glyph = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(device.GetKeyNameByGlyph(glyph++, "DZW01"));
}
BENCHMARK(BM_GetKeyNameByGlyph);

// The key-log view's key scan over 1 MB: every character asks whether it is a key and,
// when it is, its name.
void BM_ScanKeyLog1MB(benchmark::State& state)
{
    const KeyLogText text = MakeKeyLogText(1 << 20);
    CRZDevice1 device;
    for (auto _ : state) {
        size_t keys = 0;
        for (size_t i = 0; i < text.characters.size(); ++i) {
            if (device.IsKeyGlyph(text.characters[i], text.faces[i])) {
                benchmark::DoNotOptimize(device.GetKeyNameByGlyph(text.characters[i], text.faces[i]));
                ++keys;
            }
        }
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.characters.size()));
}
BENCHMARK(BM_ScanKeyLog1MB)->Unit(benchmark::kMillisecond);

// One size switch rebuilds 50 buttons with four pictures each.
void BM_SetKeySize(benchmark::State& state)
{
    QMainWindow window;
    CRZDevice1 device;
    auto* bar = new CRZDialogBar;
    device.CreateKeyBar(bar, &window, WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT, 10000, 0);
    window.show();
    uint32_t size = 0;
    for (auto _ : state) {
        size = (size + 1) % 5;
        if (!device.SetKeySize(bar, size) || !bar->SetSizeIndex(int(size)))
            state.SkipWithError("size switch failed");
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SetKeySize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithApplication(argc, argv);
}
