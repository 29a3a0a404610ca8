#pragma once

// The key-top fonts for other programs: a key log copied as HTML or rich text names the
// key faces, and a word processor shows key caps only when the fonts are installed for
// the user. The program registers the fonts for itself only; this copies them into the
// user's font folder, where fontconfig finds them.
#include <QString>

// Copies every "*.ttf" of the folder into fonts/QELVO/ of the user's data folder
// ($XDG_DATA_HOME, default ~/.local/share), each only when missing or different, through
// a temporary file and a rename. True when all of them are there afterwards.
bool EnsureUserKeyTopFonts(const QString& fontFolder);
