#pragma once

// The string ids of the documents, their templates and file prompts; the texts are in
// the program's English table and the French module.
#include "ResourceModule.h"

#include <QString>
#include <cstdint>
#include <exception>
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
// Told once when a key log with embedded objects or pictures opens.
constexpr uint32_t KeyLogDropsObjects = 45117;
// A paste the key log cannot lay out: "%1" is how many lines it holds.
constexpr uint32_t PasteTooLong = 45118;
// A paste from a clipboard holding HTML and no text or rich text.
constexpr uint32_t PasteHtmlOnly = 45132;
// A paste with a letter bearing too many marks: "%1" is how many characters one may hold.
constexpr uint32_t PasteCharacterTooLong = 45119;
// File-dialog titles.
constexpr uint32_t OpenFileTitle = 61440;
constexpr uint32_t SaveFileTitle = 61441;
constexpr uint32_t SaveFileCopyTitle = 61442;
// The standard reports of a failed open or save.
constexpr uint32_t FailedToOpenDocument = 61697;
constexpr uint32_t FailedToSaveDocument = 61698;
// The print commands' report when printing cannot start.
constexpr uint32_t FailedToStartPrint = 61702;
// Why a save failed.
constexpr uint32_t ReasonNotWritable = 45040;
constexpr uint32_t ReasonNoFolder = 45041;
constexpr uint32_t ReasonDiskFull = 45042;
constexpr uint32_t ReasonFolderInTheWay = 45043;
constexpr uint32_t ReasonSystem = 45044; // %1: the system's own words
constexpr uint32_t ReasonUnknown = 45045;
} // namespace DocStringId

// A string with "%d" replaced by the number (the record-name format).
QString FormatNumber(const QString& format, int number);

// The report of a failed save: the heading (the standard text unless told), the file, and
// why it failed as far as the error tells (a FileException names its cause and the
// system's error number).
QString SaveFailureText(const QString& path, const std::exception* error,
                        uint32_t headingId = DocStringId::FailedToSaveDocument);
// Just why, one of the reasons above.
QString SaveFailureReason(const std::exception* error);
