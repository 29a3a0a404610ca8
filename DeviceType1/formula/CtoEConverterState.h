#pragma once
// Working state of the calculator-to-spreadsheet converter, shared by all actions of
// its grammar. One process-wide instance; every conversion starts with Reset and leaves
// the state as the parse left it.
//
// User-interface thread only, one conversion at a time.
#include "ConvStatus.h"
#include "ExpressionStack.h"
#include "FunctionNameId.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ExcelString;

class CtoEConverterState {
public:
    // Empties the stack (entries and marks), sets the status to CONV_OK and borrows the
    // name table for this conversion.
    void Reset(const ExcelString* names);

    // The token text about to be parsed: the guarded operands remember, per position,
    // where they already failed.
    void BeginText(const char* first, size_t length);

    // The name of id in the borrowed table, looked up once per conversion. A name the
    // table lacks is remembered, so that the conversion fails instead of writing the
    // table's placeholder text.
    const std::string& Name(int id);

    ExpressionStack stack;
    uint32_t status = CONV_OK;
    const ExcelString* names = nullptr;
    bool nameMissing = false;

    // Start of the token text and, per position, bits of the guarded operands that
    // failed there.
    const char* text = nullptr;
    std::vector<uint8_t> failedOperands;

private:
    std::array<const std::string*, FunctionNameId::kCount> m_names{};
};

// The converter's one instance.
CtoEConverterState& CtoEState();
