#include "ParseSYLK.h"

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr char kHeader[] = "ID;PWXL;";
constexpr size_t kHeaderLength = sizeof(kHeader) - 1;
constexpr char kOfficeHeader[] = "ID;PCALCOOO32";
constexpr size_t kOfficeHeaderLength = sizeof(kOfficeHeader) - 1;
constexpr char kEscape = 0x1B;

// Where a record without "Y" or "X" lands until a record gives them. Spreadsheet
// programs give both in their first cell record.
constexpr int32_t kFirstRunningRow = 256;
constexpr int32_t kFirstRunningColumn = 65536;

// A row or column number: decimal digits giving 1 to INT32_MAX. Anything else makes the
// whole record unusable.
std::optional<int32_t> ParseIndex(std::string_view digits)
{
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    if (value < 1 || value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}

// The formula of an "E" field. Escape sequences that spreadsheet programs put into
// formulas go: an ESC followed by a blank and a colon goes with those two, any other
// ESC goes alone.
std::string FormulaOf(std::string_view field)
{
    std::string formula;
    formula.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != kEscape) {
            formula.push_back(field[i]);
            continue;
        }
        if (i + 2 < field.size() && field[i + 1] == ' ' && field[i + 2] == ':')
            i += 2;
    }
    return formula;
}

// A value: a number as written, a text without its outer quotation marks (the office
// suite does not double the ones inside) and with a line break (ESC, blank, ":") as a
// blank.
std::string ValueOf(std::string_view field)
{
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
    else if (!field.empty() && field.front() == '"')
        field.remove_prefix(1);
    std::string value;
    value.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == kEscape && i + 2 < field.size() && field[i + 1] == ' ' && field[i + 2] == ':') {
            value.push_back(' ');
            i += 2;
        } else if (field[i] != kEscape) {
            value.push_back(field[i]);
        }
    }
    return value;
}

struct Record {
    std::optional<int32_t> row;
    std::optional<int32_t> column;
    bool comment = false;
    bool failed = false;
    bool arrayFormula = false;
    std::string formula;
    std::string value;
};

// Reads the fields of an "F" or "C" record; nullopt when an "X" or "Y" is out of range.
std::optional<Record> ReadRecord(std::string_view text, SylkDialect dialect)
{
    Record record;
    for (const std::string& field : ParseSYLK::SplitFields(text)) {
        const std::string_view rest = std::string_view(field).substr(1);
        switch (field[0]) {
        case 'A':
            record.comment = true;
            break;
        case 'E':
            record.formula = FormulaOf(rest);
            break;
        case 'K':
            record.value = ValueOf(rest);
            // In the R1C1 dialect a text value ends the record: the rest is not read.
            if (!rest.empty() && rest[0] == '"' && dialect == SylkDialect::R1C1)
                return record;
            if (!rest.empty() && rest[0] == '#')
                record.failed = true;
            break;
        case 'M':
        case 'I':
            if (dialect == SylkDialect::A1)
                record.arrayFormula = true;
            break;
        case 'X':
            if (!(record.column = ParseIndex(rest)))
                return std::nullopt;
            break;
        case 'Y':
            if (!(record.row = ParseIndex(rest)))
                return std::nullopt;
            break;
        default:
            break;
        }
    }
    return record;
}

// The first record that the cells are read from: the first "F" at the start of a line
// (R1C1), or the record after the header line (A1). Lines may end with CR LF or, as on
// Linux clipboards, with LF alone.
size_t FindFirstRecord(const std::string& data, SylkDialect dialect)
{
    if (dialect == SylkDialect::A1)
        return kOfficeHeaderLength;
    for (size_t i = kHeaderLength; i < data.size(); ++i) {
        if (data[i] == 'F' && (data[i - 1] == '\r' || data[i - 1] == '\n'))
            return i;
    }
    return std::string::npos;
}

} // namespace

SylkDialect SylkDialectOf(const char* text, size_t length)
{
    if (!text)
        return SylkDialect::None;
    const std::string_view data(text, strnlen(text, length));
    if (data.size() > kHeaderLength && data.substr(0, kHeaderLength) == kHeader)
        return SylkDialect::R1C1;
    if (data.substr(0, kOfficeHeaderLength) == kOfficeHeader &&
        (data.size() == kOfficeHeaderLength || data[kOfficeHeaderLength] == '\r' ||
         data[kOfficeHeaderLength] == '\n' || data[kOfficeHeaderLength] == ';'))
        return SylkDialect::A1;
    return SylkDialect::None;
}

ParseSYLK::~ParseSYLK() = default;

std::vector<std::string> ParseSYLK::SplitFields(std::string_view record)
{
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = 0; i < record.size(); ++i) {
        if (record[i] != ';') {
            field.push_back(record[i]);
        } else if (i + 1 < record.size() && record[i + 1] == ';') {
            field.push_back(';');
            ++i;
        } else {
            if (!field.empty())
                fields.push_back(std::move(field));
            field.clear();
        }
    }
    if (!field.empty())
        fields.push_back(std::move(field));
    return fields;
}

bool ParseSYLK::Parse(FormulaDataGroup* group, const char* text, uint32_t length)
{
    if (!group || !text || length <= kHeaderLength)
        return false;
    const SylkDialect dialect = SylkDialectOf(text, length);
    if (dialect == SylkDialect::None)
        return false;
    try {
        const std::string data(text, strnlen(text, length));
        std::vector<std::unique_ptr<FormulaData>> cells;
        const size_t first = FindFirstRecord(data, dialect);
        if (first != std::string::npos) {
            using Tokenizer = boost::tokenizer<boost::char_separator<char>, std::string::const_iterator>;
            const Tokenizer records(data.begin() + std::ptrdiff_t(first), data.end(),
                                    boost::char_separator<char>("\r\n"));
            int32_t runningRow = kFirstRunningRow;
            int32_t runningColumn = kFirstRunningColumn;
            for (const std::string& line : records) {
                if (line[0] != 'F' && line[0] != 'C')
                    continue;
                std::optional<Record> record = ReadRecord(line, dialect);
                if (!record)
                    continue;
                runningRow = record->row.value_or(runningRow);
                runningColumn = record->column.value_or(runningColumn);
                if (line[0] != 'C' || record->comment)
                    continue;
                auto cell = std::make_unique<FormulaData>();
                cell->text = std::move(record->formula);
                cell->value = std::move(record->value);
                cell->row = runningRow;
                cell->column = runningColumn;
                cell->failed = record->failed ? 1 : 0;
                cell->arrayFormula = record->arrayFormula;
                cells.push_back(std::move(cell));
            }
        }
        group->RemoveAll();
        if (cells.empty())
            return true;
        int originRow = INT32_MAX;
        int originColumn = INT32_MAX;
        for (auto& cell : cells) {
            originRow = std::min(originRow, cell->row);
            originColumn = std::min(originColumn, cell->column);
            group->Add(std::move(cell));
        }
        group->SetOriginRow(originRow);
        group->SetOriginCol(originColumn);
        return true;
    } catch (...) {
        return false;
    }
}
