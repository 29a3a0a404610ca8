#include "CtoEConverterState.h"

#include "ExcelString.h"

namespace {

CtoEConverterState g_state;
const std::string g_noName;

} // namespace

void CtoEConverterState::Reset(const ExcelString* table)
{
    stack.Clear();
    status = CONV_OK;
    names = table;
    nameMissing = false;
    m_names.fill(nullptr);
    text = nullptr;
    failedOperands.clear();
}

void CtoEConverterState::BeginText(const char* first, size_t length)
{
    text = first;
    failedOperands.assign(length + 1, 0);
}

const std::string& CtoEConverterState::Name(int id)
{
    if (!names || id < 0 || id >= FunctionNameId::kCount) {
        nameMissing = true;
        return g_noName;
    }
    const std::string*& cached = m_names[size_t(id)];
    if (!cached) {
        // The table's references stay valid while it does not change, and it does not
        // change during a conversion.
        cached = &names->GetName(id);
        if (*cached == ExcelString::kDefaultName)
            nameMissing = true;
    }
    return *cached;
}

CtoEConverterState& CtoEState()
{
    return g_state;
}
