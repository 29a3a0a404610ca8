// The rich-text filter of a paste. Goals: at least 100 MB/s on ordinary RTF (a key log of
// 50,000 keys in three key faces with comment text, as the writer makes it); and 1 MB of
// text without a blank followed by 100,000 dropped line-spacing words under 50 ms (the
// filter must not look back over the text for each word).
#include "ResidentMemory.h"
#include "RtfWriter.h"
#include "keylog/CRtfClip.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray KeyLogRtf(int keys)
{
    RtfContent content;
    const char* faces[] = {"DZW01", "DZW02", "DZW03"};
    const char glyphs[] = {'O', 'z', '7'};
    CharFormat comment;
    comment.dwMask = CFM_ALL_KEPT;
    comment.yHeight = 480;
    comment.SetFaceName(u"Arial");
    RtfParagraph paragraph;
    for (int i = 0; i < keys; ++i) {
        CharFormat key = comment;
        key.SetFaceName(QString::fromLatin1(faces[i % 3]));
        paragraph.runs.push_back({key, QString(QChar(char16_t(uint8_t(glyphs[i % 3]))))});
        if ((i + 1) % 50 == 0) {
            paragraph.runs.push_back({comment, QStringLiteral(" next: enter the value, then EXE")});
            paragraph.ended = true;
            content.paragraphs.push_back(std::move(paragraph));
            paragraph = RtfParagraph();
        }
    }
    content.paragraphs.push_back(std::move(paragraph));
    RtfWriteOptions options;
    options.defaultFormat = comment;
    options.isByteFace = [](const QString& face) { return face.startsWith(u"DZW"); };
    return WriteRtf(content, options);
}

void BM_FilterKeyLogRtf(benchmark::State& state)
{
    const long before = StatusKb("VmRSS");
    const QByteArray rtf = KeyLogRtf(50000);
    for (auto _ : state) {
        const QByteArray filtered = CRtfClip::FilterRtfBytes(rtf);
        benchmark::DoNotOptimize(filtered.constData());
        if (filtered != rtf)
            state.SkipWithError("the writer's RTF changed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
    state.counters["input_MB"] = double(rtf.size()) / (1024 * 1024);
    state.counters["rss_growth_kB"] = double(StatusKb("VmHWM") - before);
}
BENCHMARK(BM_FilterKeyLogRtf)->Unit(benchmark::kMillisecond);

void BM_FilterDroppedWordsAfterLongText(benchmark::State& state)
{
    QByteArray rtf = "{\\rtf1\\ansi\\f0 ";
    rtf += QByteArray(1024 * 1024, 'a');
    for (int i = 0; i < 100000; ++i)
        rtf += "\\sl240";
    rtf += "}";
    for (auto _ : state) {
        const QByteArray filtered = CRtfClip::FilterRtfBytes(rtf);
        benchmark::DoNotOptimize(filtered.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_FilterDroppedWordsAfterLongText)->Unit(benchmark::kMillisecond);

} // namespace
