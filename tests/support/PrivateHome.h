#pragma once

#include <filesystem>

// Gives the process a private temporary home: a fresh folder below $TMPDIR (else /tmp)
// with home, config, data, cache, runtime and tmp in it, each user-only, and points HOME,
// the XDG_* folders and TMPDIR at them. Returns the folder, empty when it could not be
// made (the environment is then unchanged). The caller removes it when done.
std::filesystem::path MakePrivateHome();
