/*
 * Makes a fresh folder tree for the process with mkdtemp and points the home, XDG and
 * temporary-folder variables into it.
 */
#include "PrivateHome.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

std::filesystem::path MakePrivateHome()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/rztest-XXXXXX";
    // mkdtemp fills in the XXXXXX in place inside pattern's buffer, so pattern then holds the
    // created path.
    if (!mkdtemp(pattern.data()))
        return {};
    const std::filesystem::path root(pattern);
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"},
    };
    for (const auto& [variable, name] : folders) {
        const auto folder = root / name;
        // Errors while creating or restricting a subfolder are ignored, and its variable is set
        // all the same.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        setenv(variable, folder.c_str(), 1);
    }
    return root;
}
