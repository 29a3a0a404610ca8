/*
 * Copies in and resets one formula cell's calculator bytes and its text, value and position
 * fields.
 */
#include "FormulaData.h"

FormulaData::~FormulaData() = default;

void FormulaData::SetBytes(const uint8_t* data, uint32_t length)
{
    if (!data || length == 0) {
        m_bytes.clear();
        return;
    }
    m_bytes.assign(data, data + length);
}

void FormulaData::Clear()
{
    m_bytes.clear();
    // Unlike clear alone, this asks to give back the buffer's memory too.
    m_bytes.shrink_to_fit();
    text.clear();
    value.clear();
    row = 0;
    column = 0;
    failed = 0;
    arrayFormula = false;
}
