// Any bytes as the text of the edit bar's size combo and as a record name: no undefined
// behaviour in the conversions, a size in the sent range always reads back from its
// shown text as its half point, and a name is never both valid and unstorable.
#include "Encodings.h"
#include "keylog/CKeyLogBar.h"
#include "keylog/CSubLogComboBox.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const int twips = CKeyLogBar::GetSizeTwips(text);
    if (twips < -2)
        std::abort();
    (void)CKeyLogBar::FormatSize(twips);

    if (size >= 4) {
        int32_t any = 0;
        std::memcpy(&any, data, sizeof(any));
        (void)CKeyLogBar::FormatSize(any);
        const int inRange = CKeyLogBar::kMinTwips +
                            int(uint32_t(any) % uint32_t(CKeyLogBar::kMaxTwips - CKeyLogBar::kMinTwips + 1));
        const int halfPoint = (inRange + 5) / 10 * 10;
        if (CKeyLogBar::GetSizeTwips(CKeyLogBar::FormatSize(inRange)) != halfPoint)
            std::abort();
    }

    if (CSubLogComboBox::IsValidName(text)) {
        bool lossy = false;
        const QByteArray stored = UnicodeToCp1252(text, &lossy);
        if (lossy || stored.contains('?') || stored.contains('['))
            std::abort();
    }
    return 0;
}
