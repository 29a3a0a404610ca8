// Any bytes through the rich-text filter of a paste, then through the RTF reader: no
// read outside the input, an output of at most 7/6 of the input plus 8 bytes, and a
// reader that takes whatever the filter made.
#include "RtfReader.h"
#include "keylog/CRtfClip.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "fuzz_rtf_filter";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    App();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray filtered = CRtfClip::FilterRtfBytes(QByteArrayView(data, qsizetype(size)));
    if (size_t(filtered.size()) * 6 > size * 7 + 48)
        std::abort();
    RtfReadOptions options;
    options.isByteFace = [](const QString& face) { return face.startsWith(u"DZW"); };
    const RtfReadResult read = ReadRtf(filtered, options);
    if (read.ok && !filtered.startsWith("{\\rtf"))
        std::abort();
    return 0;
}
