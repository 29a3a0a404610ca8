#pragma once
// The process locale set, for one scope, to one that writes numbers with a decimal comma,
// as Qt sets it at start-up from a French LANG; the previous locale comes back at the end.
// Set it before starting threads that convert numbers: the C locale is the process's.
//
//     CommaLocale comma;
//     if (!comma.IsActive())
//         GTEST_SKIP() << comma.SkipReason();
#include <clocale>
#include <cstring>
#include <string>

class CommaLocale {
public:
    static constexpr const char* kName = "fr_FR.UTF-8";

    CommaLocale()
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        m_previous = current ? current : "C";
        m_active = std::setlocale(LC_ALL, kName) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool IsActive() const { return m_active; }
    static std::string SkipReason()
    {
        return std::string("the locale ") + kName +
               " is not installed (scripts/setup generates it with the package locales)";
    }

private:
    std::string m_previous;
    bool m_active = false;
};
