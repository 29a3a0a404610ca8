#pragma once

// File-name patterns as the system's file search reads them: "*" stands for any run of
// characters (none included), "?" for exactly one character, and letter case does not
// matter. A pattern ending in ".*" also matches names without any dot, so "*.*" matches
// every name. Names and patterns are UTF-8; a byte that is not part of a valid sequence
// is a character of its own, so two different names never look alike.
#include <QString>
#include <string_view>

bool WildcardMatch(std::string_view pattern, std::string_view name);
bool WildcardMatch(const QString& pattern, const QString& name);
inline bool WildcardMatch(const char* pattern, const char* name)
{
    return WildcardMatch(std::string_view(pattern), std::string_view(name));
}

// Whether the text holds "*" or "?".
bool HasWildcard(std::string_view text);
