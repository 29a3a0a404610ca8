#pragma once
// Helpers shared by the converter tests: calculator bytes written as hexadecimal text,
// and the tables the conversions take.
#include "ExcelStringEnglish.h"
#include "FormulaData.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace ConvTest {

// "32 A9 81" -> the three bytes.
inline std::string Bytes(std::string_view hex)
{
    std::string out;
    unsigned value = 0;
    int digits = 0;
    for (char ch : hex) {
        int v = -1;
        if (ch >= '0' && ch <= '9')
            v = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            v = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f')
            v = ch - 'a' + 10;
        if (v < 0)
            continue;
        value = value * 16 + unsigned(v);
        if (++digits == 2) {
            out.push_back(char(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

// The bytes as "32 A9 81", for readable failures.
inline std::string Hex(std::string_view bytes)
{
    std::string out;
    char buffer[4];
    for (unsigned char b : bytes) {
        std::snprintf(buffer, sizeof buffer, out.empty() ? "%02X" : " %02X", b);
        out += buffer;
    }
    return out;
}

inline std::string Hex(const FormulaData& cell)
{
    return Hex(std::string_view(reinterpret_cast<const char*>(cell.GetBytes()), cell.GetLength()));
}

inline FormulaData CellWithBytes(std::string_view bytes)
{
    FormulaData cell;
    cell.SetBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    return cell;
}

inline FormulaData CellWithFormula(std::string formula, int32_t row, int32_t column)
{
    FormulaData cell;
    cell.text = std::move(formula);
    cell.row = row;
    cell.column = column;
    return cell;
}

// A spreadsheet language whose decimal character is "," and whose argument separator
// is ";", as many European ones are.
class CommaTable : public ExcelStringEnglish {
public:
    CommaTable()
    {
        SetName(",", 41);
        SetName(";", 42);
    }
};

} // namespace ConvTest
