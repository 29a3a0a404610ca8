#pragma once

// Qt's own texts (standard buttons of the boxes, the file dialog, shortcut names) in the
// interface language: Qt's catalogue for the language, from Qt's translations folder,
// installed into the application. User-interface thread only; needs the application.
#include <QString>

// Loads "qtbase_<language>" and installs it, replacing the one installed before. A
// missing catalogue leaves Qt's texts English and writes a line to the debug output;
// false then.
bool InstallQtTranslation(const QString& language);
// Removes the installed catalogue; nothing when none is.
void RemoveQtTranslation();
bool IsQtTranslationInstalled();
