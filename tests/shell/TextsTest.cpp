// The program's one English table: the main window's rows joined the others, so no id
// may stand in it twice (the French module's side is checked with the module).
#include "messages/EnglishTexts.h"
#include "ResourceModule.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(shell_Texts, NoIdStandsTwiceInTheEnglishTable)
{
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const ResourceText& text : EnglishTexts())
        EXPECT_TRUE(seen.insert({text.resource, text.id}).second) << "twice: " << text.resource << "/" << text.id;
}

} // namespace
