#pragma once
// Working state of the spreadsheet-to-calculator converter, shared by all actions of its
// grammar. One process-wide instance; every conversion starts with Reset and leaves the
// state as the parse left it.
//
// User-interface thread only, one conversion at a time.
#include "ConvStatus.h"
#include "ExpressionStack.h"

#include <cstdint>
#include <deque>

class EtoCConverterState {
public:
    // Empties both stacks, takes the formula cell's position as the base of relative
    // references and sets the status to CONV_OK.
    void Reset(int32_t row, int32_t column);

    // The number a reference part read last; 0, counted as an underflow, when there is
    // none.
    int64_t PopInteger();

    ExpressionStack stack;
    // Numbers inside R1C1 references. 64 bits, so that adding the base never overflows.
    std::deque<int64_t> integers;
    int32_t baseRow = 0;
    int32_t baseColumn = 0;
    uint32_t status = CONV_OK;
    uint32_t integerUnderflows = 0;
};

// The converter's one instance.
EtoCConverterState& EtoCState();
