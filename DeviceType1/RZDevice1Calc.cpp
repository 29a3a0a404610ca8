// The device's calculator-data operations: the clipboard, spreadsheet cells and the
// calculator's character codes. The clipboard and cell operations are not built yet,
// so each answers with its failure value and the program treats the operation as
// failed; the character operations forward to the conversion library.
#include "RZDevice1.h"

#include "CharMaps.h"
#include "DisplayText.h"

int CRZDevice1::PasteTextToCalc(uint8_t*, int, char, bool)
{
    return 0;
}

bool CRZDevice1::CopyTextFromCalc(const uint8_t*, int, char, bool)
{
    return false;
}

int CRZDevice1::PasteCellsToCalc(uint8_t*, int, int*, int*, int*, uint8_t*, int*, int*, int*, char, bool)
{
    return 0;
}

int CRZDevice1::PasteTableToCalc(uint8_t*, int, int*, int*, bool)
{
    return 0;
}

bool CRZDevice1::CopyCellsFromCalc(const uint8_t*, int, int, int, uint8_t*, const uint8_t*, int, ExcelString*,
                                   char, bool)
{
    return false;
}

bool CRZDevice1::CopyTableFromCalc(const uint8_t*, int, int, int, bool)
{
    return false;
}

int CRZDevice1::TokenToText(uint32_t code, char* text, int textSize)
{
    return ::TokenToText(code, text, textSize);
}

// Outside a clipboard conversion the device is never in table mode.
char16_t CRZDevice1::CalcCharToUnicode(uint32_t code)
{
    return ::CalcCharToUnicode(code, false);
}

uint32_t CRZDevice1::UnicodeToCalcChar(char16_t ch)
{
    return ::UnicodeToCalcChar(ch, false);
}

uint32_t CRZDevice1::SymbolCharToCalcChar(uint8_t ch)
{
    return ::SymbolCharToCalcChar(ch, false);
}

int CRZDevice1::UnicodeToHtmlEntity(char16_t ch, char* text, int textSize)
{
    return ::UnicodeToHtmlEntity(ch, text, textSize);
}
