#pragma once

#include "ShellOpener.h"

#include <QString>

// Message codes of a file or an address that the desktop could not open.
inline constexpr int kMessageNoFileViewer = 41;
inline constexpr int kMessageNoAddressViewer = 42;

// What a request to the desktop hears: when it was not opened, the message of the code
// naming what was asked for.
OpenDone ReportViewerFailure(int code, const QString& name);
