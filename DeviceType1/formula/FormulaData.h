#pragma once
// One spreadsheet cell with a formula, as a cell copy or paste carries it: the formula
// as calculator bytes and as spreadsheet text, and where the cell stands.
#include <cstdint>
#include <string>
#include <vector>

class FormulaData {
public:
    FormulaData() = default;
    FormulaData(const FormulaData& other) = default;
    FormulaData& operator=(const FormulaData& other) = default;
    virtual ~FormulaData();

    // Copies the bytes; a length of 0 (or no data) leaves none.
    void SetBytes(const uint8_t* data, uint32_t length);
    // The calculator bytes, or null when there are none.
    const uint8_t* GetBytes() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    uint32_t GetLength() const { return uint32_t(m_bytes.size()); }
    // Frees the bytes, empties the text and zeroes the rest.
    void Clear();

    // The formula text: the SYLK formula without its leading "E", or the converted
    // spreadsheet formula (UTF-8, without "=").
    std::string text;
    // 1-based, as in the SYLK data.
    int32_t row = 0;
    int32_t column = 0;
    // An error value, or a formula that could not be converted.
    uint8_t failed = 0;
    // The cell's value as the SYLK data gives it (a number as written, a text without
    // its quotation marks); the office suite's dialect needs it for its formula cells.
    std::string value;
    // The cell belongs to an array formula, which no conversion takes: it has no
    // formula text, and its value stands for it.
    bool arrayFormula = false;

private:
    std::vector<uint8_t> m_bytes;
};
