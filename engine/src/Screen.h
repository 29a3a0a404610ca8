#pragma once

// The calculator's screen: seven text lines of 21 cells of 6 x 8 pixels and, on the bottom
// line, up to six function-key menu labels in white-on-black boxes that sit exactly on the
// function-key click areas of the screen window. The screen keeps what it shows as text
// (for tests and the demo) and renders it into the 128 x 64 one-bit frame.
#include <QString>
#include <array>
#include <cstdint>
#include <string>

namespace jorn {

// 64 rows of 16 bytes, top row first, the most significant bit leftmost; 1 = dark dot.
using FrameBits = std::array<uint8_t, 1024>;

inline bool FrameDot(const FrameBits& frame, int x, int y)
{
    return (frame[size_t(y * 16 + x / 8)] >> (7 - x % 8)) & 1;
}

// The key-log check layout: bytes 64k to 64k+63 are the rows of pixel columns 8k to 8k+7.
FrameBits ToColumnBands(const FrameBits& frame);

class Screen {
public:
    static constexpr int Width = 128;
    static constexpr int Height = 64;
    static constexpr int Columns = 21;
    static constexpr int Lines = 7;
    static constexpr int MenuSlots = 6;

    void Clear();
    // Writes text from column col on; what does not fit is cut.
    void Put(int line, int col, std::u32string_view text, bool inverse = false);
    void PutRight(int line, std::u32string_view text, bool inverse = false);
    void PutCentered(int line, std::u32string_view text, bool inverse = false);
    void InvertLine(int line);
    // A bar cursor at the left edge of a cell; col == Columns puts it after the last cell.
    void SetCursor(int line, int col);
    void HideCursor() { m_cursorLine = -1; }
    void SetMenu(std::array<std::u32string, MenuSlots> labels) { m_menu = std::move(labels); }

    FrameBits Render() const;
    // The seven lines (trailing blanks dropped) and the menu labels, one line each.
    QString Text() const;

private:
    struct Cell {
        char32_t ch = U' ';
        bool inverse = false;
    };
    std::array<std::array<Cell, Columns>, Lines> m_cells{};
    std::array<std::u32string, MenuSlots> m_menu{};
    int m_cursorLine = -1;
    int m_cursorCol = 0;
};

} // namespace jorn
