/*
 * Holds the one converter state behind EtoCState(). Reset begins a conversion, and PopInteger
 * returns 0 and counts an underflow instead of failing on an empty deque.
 */
#include "EtoCConverterState.h"

namespace {

EtoCConverterState g_state;

} // namespace

void EtoCConverterState::Reset(int32_t row, int32_t column)
{
    stack.Clear();
    integers.clear();
    baseRow = row;
    baseColumn = column;
    status = CONV_OK;
    integerUnderflows = 0;
}

int64_t EtoCConverterState::PopInteger()
{
    if (integers.empty()) {
        ++integerUnderflows;
        return 0;
    }
    const int64_t value = integers.back();
    integers.pop_back();
    return value;
}

EtoCConverterState& EtoCState()
{
    return g_state;
}
