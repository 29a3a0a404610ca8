/*
 * Checks the English name table: fixed names by index, one error text for any index outside the
 * table, and a revision number that changes whenever names are set or cleared and differs between
 * separate tables.
 */
#include "ExcelStringEnglish.h"

#include <gtest/gtest.h>

TEST(ExcelString, EnglishNamesAndDefault)
{
    const ExcelStringEnglish english;
    EXPECT_EQ(english.GetName(0), "IF");
    EXPECT_EQ(english.GetName(14), "POWER");
    EXPECT_EQ(english.GetName(40), "OR");
    EXPECT_EQ(english.GetName(41), ".");
    EXPECT_EQ(english.GetName(42), ",");
    EXPECT_EQ(english.GetName(43), "$");
    EXPECT_EQ(english.GetName(44), ":");
    // Index 45 is the first past the table and -1 is below it; both give the error text instead of
    // failing.
    EXPECT_EQ(english.GetName(45), "#RESOURCE_ERROR");
    EXPECT_EQ(english.GetName(-1), "#RESOURCE_ERROR");
}

TEST(ExcelString, SetNameAndClear)
{
    ExcelStringEnglish table;
    const uint64_t before = table.Revision();
    table.SetName("SUMME", 5);
    EXPECT_EQ(table.GetName(5), "SUMME");
    table.SetName(std::string("ADDIEREN"), 5);
    EXPECT_EQ(table.GetName(5), "ADDIEREN");
    // A null name stores an empty string, not the error text.
    table.SetName(nullptr, 6);
    EXPECT_EQ(table.GetName(6), "");
    EXPECT_NE(table.Revision(), before);

    const uint64_t filled = table.Revision();
    table.Clear();
    EXPECT_EQ(table.GetName(0), "#RESOURCE_ERROR");
    EXPECT_NE(table.Revision(), filled);

    // No two tables share a revision, so a reader keyed on it never confuses them.
    const ExcelStringEnglish a;
    const ExcelStringEnglish b;
    EXPECT_NE(a.Revision(), b.Revision());
}
