#pragma once
// Table of spreadsheet function names and separators by id (0 to 40 function names,
// 41 decimal character, 42 argument separator, 43 absolute-reference mark, 44 range
// colon). The program fills one table per spreadsheet language and lends it to the
// device plug-in for a cell copy; the plug-in reads it only through GetName.
//
// Free of Qt on purpose: the plug-in's formula converters use it without any widget
// library.
#include <cstdint>
#include <map>
#include <string>

class ExcelString {
public:
    ExcelString();
    virtual ~ExcelString();

    // The name of id, or "#RESOURCE_ERROR" when the table does not hold id. The
    // reference stays valid until the table changes or is destroyed.
    virtual const std::string& GetName(const int& id) const;
    // Removes every entry; the default name stays.
    virtual void Clear();
    // Sets or replaces the name of id.
    virtual void SetName(const char* name, const int& id);
    virtual void SetName(const std::string& name, const int& id);

    // A number that changes whenever the table's contents change and that no other
    // table shares, so that a reader can keep what it derived from the names until the
    // number moves.
    uint64_t Revision() const { return m_revision; }

    static constexpr const char* kDefaultName = "#RESOURCE_ERROR";

protected:
    void Touch();

private:
    std::map<int32_t, std::string> m_names;
    std::string m_defaultName;
    uint64_t m_revision = 0;
};
