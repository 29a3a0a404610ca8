/*
 * Keeps the cells as owned pointers in the order they were added, with the range origin stored
 * apart and reset only by RemoveAll.
 */
#include "FormulaDataGroup.h"

FormulaDataGroup::~FormulaDataGroup()
{
    // The qualified name calls this class's RemoveAll directly; any derived override is already
    // destroyed here.
    FormulaDataGroup::RemoveAll();
}

void FormulaDataGroup::RemoveAll()
{
    m_cells.clear();
    m_originRow = 0;
    m_originCol = 0;
}

void FormulaDataGroup::Add(FormulaData* cell)
{
    // Wrapping the raw pointer hands ownership to the group at once, and a null reaches the same
    // check below.
    Add(std::unique_ptr<FormulaData>(cell));
}

void FormulaDataGroup::Add(std::unique_ptr<FormulaData> cell)
{
    if (cell)
        m_cells.push_back(std::move(cell));
}

FormulaData* FormulaDataGroup::GetAt(uint32_t index)
{
    return index < m_cells.size() ? m_cells[index].get() : nullptr;
}

bool FormulaDataGroup::IsEmpty() const
{
    return m_cells.empty();
}

int FormulaDataGroup::GetCount() const
{
    return int(m_cells.size());
}

void FormulaDataGroup::SetOriginCol(int column)
{
    m_originCol = column;
}

void FormulaDataGroup::SetOriginRow(int row)
{
    m_originRow = row;
}

int FormulaDataGroup::GetOriginCol() const
{
    return m_originCol;
}

int FormulaDataGroup::GetOriginRow() const
{
    return m_originRow;
}
