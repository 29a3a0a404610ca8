// Any bytes as the update service's answer. The result equals a plain reference: atoi's
// reading of the first 2048 bytes at most, its value held to the int range, -1 for no
// bytes. The answer is handed over in an exactly sized buffer, so a read past it would
// be caught.
#include "update/UpdateProtocol.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

int Reference(const uint8_t* data, size_t size)
{
    if (size == 0)
        return -1;
    size = std::min<size_t>(size, 2048);
    size_t i = 0;
    while (i < size && (data[i] == ' ' || (data[i] >= '\t' && data[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < size && (data[i] == '+' || data[i] == '-'))
        negative = data[i++] == '-';
    long long value = 0;
    for (; i < size && data[i] >= '0' && data[i] <= '9'; ++i) {
        value = value * 10 + (data[i] - '0');
        if (value > 1LL << 32)
            value = 1LL << 32;
    }
    value = negative ? -value : value;
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto copy = std::make_unique<char[]>(size ? size : 1);
    if (size)
        std::memcpy(copy.get(), data, size);
    if (ParseUpdateAnswer(QByteArrayView(copy.get(), qsizetype(size))) != Reference(data, size))
        std::abort();
    return 0;
}
