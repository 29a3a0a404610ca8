#pragma once

// File-dialog flags the document layer's prompts pass along. The file commands
// themselves have their ids in base/CommandIds.h.
#include <cstdint>

constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
