#pragma once

// The string ids of the documents, their templates and file prompts; the texts are in
// the program's English table and the French module.
#include "ResourceModule.h"

#include <QString>
#include <cstdint>
#include <span>

namespace DocStringId {
// Document strings of the templates: seven fields separated by line feeds.
constexpr uint32_t KeyLogTemplate = 129;
constexpr uint32_t PictureTemplate = 130;
constexpr uint32_t NewSubKeyLog = 45001;
constexpr uint32_t KeyLogFace = 45006;
constexpr uint32_t RecordNameFormat = 45007;
constexpr uint32_t JpgExtension = 45019;
constexpr uint32_t JpegExtension = 45020;
constexpr uint32_t BmpExtension = 45021;
constexpr uint32_t JpegFilterName = 45023;
constexpr uint32_t JpegFilterPattern = 45024;
// A paste the key log cannot lay out: "%1" is how many lines it holds.
constexpr uint32_t PasteTooLong = 45040;
// File-dialog titles.
constexpr uint32_t OpenFileTitle = 61440;
constexpr uint32_t SaveFileTitle = 61441;
constexpr uint32_t SaveFileCopyTitle = 61442;
// The standard reports of a failed open or save.
constexpr uint32_t FailedToOpenDocument = 61697;
constexpr uint32_t FailedToSaveDocument = 61698;
} // namespace DocStringId

// A string with "%d" replaced by the number (the record-name format).
QString FormatNumber(const QString& format, int number);
