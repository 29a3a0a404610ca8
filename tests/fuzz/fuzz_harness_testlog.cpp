// Any bytes as one line of a test log (the first byte picks the key-name marks) through
// the import's line parser with the Lumbra device's real key table: an accepted line
// names a key of the table; a plain key adds no text, a check key adds the prefix, an id
// of at most four characters and the suffix.
#include "HarnessFuzz.h"
#include "RZDevice1.h"
#include "mainframe/TestHarnessFiles.h"

#include <cstdint>

using HarnessFuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CRZDevice1* device = new CRZDevice1();
    static const TestHarness::KeyNameToCodeFn lookup = [](const char* name, uint8_t* code) {
        return device->KeyNameToCode(name, code);
    };
    if (size == 0)
        return 0;
    static const QChar marks[][2] = {{u'[', u']'}, {u'<', u'>'}, {u'【', u'】'}, {u'|', u'|'}};
    const QChar* pair = marks[data[0] % 4];
    const QByteArrayView line(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const TestHarness::TestLogLine parsed = TestHarness::ParseTestLogLine(line, pair[0], pair[1], lookup);
    if (!parsed.accepted) {
        Require(parsed.text.isEmpty());
        return 0;
    }
    // The key the device names by this code has the flags the parser took.
    Require(device->KeyCodeToName(parsed.keyCode, nullptr) == parsed.flags);
    if (parsed.flags == kKeyFlagNone || parsed.flags == kKeyFlagACOn) {
        Require(parsed.text.isEmpty());
    } else {
        Require(parsed.flags == kKeyFlagCapAns || parsed.flags == kKeyFlagCapScreen);
        const QString& text = parsed.text;
        Require(text.size() >= 2 && text.size() <= 2 + TestHarness::kMaxCheckIdLength);
        Require(text.front() == pair[0] && text.back() == pair[1]);
    }
    return 0;
}
