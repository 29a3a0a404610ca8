#pragma once

// A window's placement as the key-log file stores it: eleven 32-bit fields, in this
// order: length (44), flags, show command, minimised position x and y, maximised
// position x and y, normal rectangle left, top, right, bottom.
#include <cstdint>

constexpr int32_t WPF_RESTORETOMAXIMIZED = 0x0002;

constexpr int32_t SW_HIDE = 0;
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr int32_t SW_SHOWMINIMIZED = 2;
constexpr int32_t SW_SHOWMAXIMIZED = 3;
constexpr int32_t SW_SHOW = 5;
constexpr int32_t SW_MINIMIZE = 6;
constexpr int32_t SW_SHOWMINNOACTIVE = 7;

struct WindowPlacement {
    static constexpr int32_t kLength = 44;

    int32_t length = kLength;
    int32_t flags = 0;
    int32_t showCmd = SW_SHOWNORMAL;
    int32_t minX = -1;
    int32_t minY = -1;
    int32_t maxX = -1;
    int32_t maxY = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const WindowPlacement&) const = default;
};
