#pragma once
// The formula cells of one cell copy or paste, in the order of the source (row by row),
// and the origin of the range: the least row and the least column of its cells.
#include "FormulaData.h"

#include <cstdint>
#include <memory>
#include <vector>

class FormulaDataGroup {
public:
    FormulaDataGroup() = default;
    FormulaDataGroup(const FormulaDataGroup&) = delete;
    FormulaDataGroup& operator=(const FormulaDataGroup&) = delete;
    virtual ~FormulaDataGroup();

    // Deletes every cell and sets the origin to (0, 0).
    virtual void RemoveAll();
    // Appends the cell; the group owns it from now on. A null cell is ignored.
    virtual void Add(FormulaData* cell);
    // The cell at index, or null when index is not below GetCount.
    virtual FormulaData* GetAt(uint32_t index);
    virtual bool IsEmpty() const;
    virtual int GetCount() const;
    virtual void SetOriginCol(int column);
    virtual void SetOriginRow(int row);
    virtual int GetOriginCol() const;
    virtual int GetOriginRow() const;

    void Add(std::unique_ptr<FormulaData> cell);

private:
    std::vector<std::unique_ptr<FormulaData>> m_cells;
    int m_originRow = 0;
    int m_originCol = 0;
};
