/*
 * Keeps the screen as a grid of character cells plus six menu labels, and draws that state into
 * the one-bit frame on request. Put and its right and centred forms write into the cell grid and
 * clip at its edges; Render then draws each cell's 5 x 7 glyph into a 6 x 8 box, then the cursor
 * bar, then the menu boxes on the bottom eight pixel rows. Text reads the same state back as plain
 * text. SetDot ignores any pixel outside 128 x 64, so the drawing code never checks bounds itself.
 */
#include "Screen.h"

#include "Glyphs.h"

#include <QStringList>
#include <algorithm>

namespace jorn {

namespace {

// Row y takes bytes 16y to 16y+15, and dot x is bit 7 - x%8 of byte x/8, matching FrameDot: x 10,
// y 2 gives byte 33, mask 0x20.
void SetDot(FrameBits& frame, int x, int y, bool dark)
{
    if (x < 0 || x >= Screen::Width || y < 0 || y >= Screen::Height)
        return;
    const auto bit = uint8_t(0x80u >> (x % 8));
    auto& byte = frame[size_t(y * 16 + x / 8)];
    byte = dark ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

// Label boxes: F1's click area starts at x 2, each is 19 pixels wide, 21 apart.
constexpr int kMenuTop = 56;
constexpr int kMenuBoxX = 2;
// The sixth box starts at 2 + 21 * 5 = 107 and ends at x 125, inside the 128-pixel width.
constexpr int kMenuBoxPitch = 21;
constexpr int kMenuBoxWidth = 19;

} // namespace

// Byte 64k+y is row y's byte k, so frame byte 33 (row 2, pixel columns 8 to 15) lands at 64 + 2 =
// 66.
FrameBits ToColumnBands(const FrameBits& frame)
{
    FrameBits bands{};
    for (int k = 0; k < 16; ++k)
        for (int y = 0; y < 64; ++y)
            bands[size_t(64 * k + y)] = frame[size_t(y * 16 + k)];
    return bands;
}

void Screen::Clear()
{
    // A cursor line of -1 hides the cursor; the column is left as it was and only matters after
    // SetCursor.
    m_cells = {};
    m_menu = {};
    m_cursorLine = -1;
}

// Columns left of 0 are skipped but still counted, so col -2 with "ABCD" writes C at column 0 and
// D at column 1.
void Screen::Put(int line, int col, std::u32string_view text, bool inverse)
{
    if (line < 0 || line >= Lines)
        return;
    for (char32_t ch : text) {
        if (col >= Columns)
            break;
        if (col >= 0)
            m_cells[size_t(line)][size_t(col)] = {ch, inverse};
        ++col;
    }
}

void Screen::PutRight(int line, std::u32string_view text, bool inverse)
{
    // Cutting to 21 characters keeps the start column at 0 or more; five characters start at
    // column 16.
    if (text.size() > size_t(Columns))
        text = text.substr(0, size_t(Columns));
    Put(line, Columns - int(text.size()), text, inverse);
}

void Screen::PutCentered(int line, std::u32string_view text, bool inverse)
{
    if (text.size() > size_t(Columns))
        text = text.substr(0, size_t(Columns));
    // Four characters start at (21 - 4) / 2 = 8, so an odd spare column goes to the right.
    Put(line, (Columns - int(text.size())) / 2, text, inverse);
}

void Screen::InvertLine(int line)
{
    if (line < 0 || line >= Lines)
        return;
    // Only the flag changes; the characters stay, and Render flips their pixels.
    for (auto& cell : m_cells[size_t(line)])
        cell.inverse = true;
}

void Screen::SetCursor(int line, int col)
{
    m_cursorLine = line;
    m_cursorCol = col;
}

FrameBits Screen::Render() const
{
    FrameBits frame{};
    for (int line = 0; line < Lines; ++line) {
        for (int col = 0; col < Columns; ++col) {
            const Cell& cell = m_cells[size_t(line)][size_t(col)];
            const auto* glyph = TextGlyph(cell.ch);
            if (!glyph)
                glyph = TextGlyph(U'?');
            const int x0 = col * 6;
            const int y0 = line * 8;
            for (int r = 0; r < 8; ++r) {
                for (int c = 0; c < 6; ++c) {
                    // Glyph rows hold five bits, leftmost first; row 7 and column 5 are spacing,
                    // yet they still flip with inverse, so an inverse cell is a solid 6 x 8 box.
                    const bool ink = r < 7 && c < 5 && ((*glyph)[size_t(r)] >> (4 - c)) & 1;
                    SetDot(frame, x0 + c, y0 + r, ink != cell.inverse);
                }
            }
        }
    }
    if (m_cursorLine >= 0 && m_cursorLine < Lines) {
        // A bar at the cell's left edge, one pixel left of the glyph box.
        const int x = m_cursorCol * 6 - 1;
        for (int r = 0; r < 7; ++r)
            SetDot(frame, x < 0 ? 0 : x, m_cursorLine * 8 + r, true);
    }
    for (int i = 0; i < MenuSlots; ++i) {
        const std::u32string& label = m_menu[size_t(i)];
        if (label.empty())
            continue;
        const int boxX = kMenuBoxX + kMenuBoxPitch * i;
        for (int y = kMenuTop; y < Height; ++y)
            for (int x = boxX; x < boxX + kMenuBoxWidth; ++x)
                SetDot(frame, x, y, true);
        const int chars = int(std::min<size_t>(label.size(), 4));
        // Label glyphs are 3 x 5 and 4 pixels apart, so the text is chars * 4 - 1 wide; three
        // characters are 11 wide and start 4 pixels into the box. They are drawn light on the dark
        // box, on rows 58 to 62.
        const int textX = boxX + (kMenuBoxWidth - (chars * 4 - 1)) / 2;
        for (int k = 0; k < chars; ++k) {
            const auto* glyph = LabelGlyph(label[size_t(k)]);
            // A character with no label glyph leaves a blank 4-pixel gap.
            if (!glyph)
                continue;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 3; ++c)
                    if (((*glyph)[size_t(r)] >> (2 - c)) & 1)
                        SetDot(frame, textX + k * 4 + c, kMenuTop + 2 + r, false);
        }
    }
    return frame;
}

QString Screen::Text() const
{
    QString text;
    for (int line = 0; line < Lines; ++line) {
        std::u32string row;
        for (const Cell& cell : m_cells[size_t(line)])
            row += cell.ch;
        while (!row.empty() && row.back() == U' ')
            row.pop_back();
        text += QString::fromStdU32String(row);
        text += u'\n';
    }
    QStringList labels;
    for (const auto& label : m_menu)
        if (!label.empty())
            labels << QString::fromStdU32String(label);
    // The labels make the last line, joined by single spaces, with no newline after them.
    text += labels.join(u' ');
    return text;
}

} // namespace jorn
