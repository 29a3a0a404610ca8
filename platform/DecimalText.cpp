#include "DecimalText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The power of ten of the first significant digit of a well-formed text: above 0 for a
// value too large for a double, below for one too small.
long Magnitude(std::string_view text)
{
    const size_t mark = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(0, mark);
    long exponent = 0;
    if (mark < text.size()) {
        std::string_view digits = text.substr(mark + 1);
        const bool down = digits.front() == '-';
        if (down || digits.front() == '+')
            digits.remove_prefix(1);
        // An exponent beyond a long only needs its sign.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc())
            exponent = LONG_MAX / 2;
        exponent = down ? -exponent : exponent;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return 0;
    return exponent + (first < point ? long(point - first) - 1 : -long(first - point));
}

} // namespace

bool ReadDecimal(std::string_view text, double& value)
{
    // from_chars also takes "inf", "nan" and their kin, which are no decimal numbers.
    const size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
    if (start >= text.size() || !(IsDigit(text[start]) || text[start] == '.'))
        return false;
    double read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (end != text.data() + text.size())
        return false;
    if (error == std::errc::result_out_of_range)
        read = std::copysign(Magnitude(text) > 0 ? HUGE_VAL : 0.0, start ? -1.0 : 1.0);
    else if (error != std::errc())
        return false;
    value = read;
    return true;
}

std::string WriteDecimal(double value, std::chars_format format, int precision)
{
    std::string text(32, '\0');
    for (;;) {
        const auto [end, error] =
            std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
        if (error == std::errc()) {
            text.resize(size_t(end - text.data()));
            return text;
        }
        text.resize(text.size() * 4);
    }
}
