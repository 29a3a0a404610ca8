/*
 * Keeps translated operands with their levels in a deque. Pop adds parentheses by level, and a
 * mark records a size that Rollback truncates back to.
 */
#include "ExpressionStack.h"

void ExpressionStack::Clear()
{
    while (!m_entries.empty())
        m_entries.pop_back();
    m_marks.clear();
    m_underflows = 0;
}

void ExpressionStack::Push(std::string text, int32_t level)
{
    m_entries.push_back(ExpressionEntry{std::move(text), level});
}

void ExpressionStack::Push(const char* first, const char* last, int32_t level)
{
    Push(std::string(first, last), level);
}

void ExpressionStack::Pop(std::string& out, int32_t level)
{
    if (m_entries.empty()) {
        ++m_underflows;
        return;
    }
    ExpressionEntry& top = m_entries.back();
    // Equal levels stay bare. Popping a level-10 product for a level-10 context gives "a*b", while
    // a level-11 sum gives "(a+b)".
    if (top.level > level) {
        out.clear();
        out.reserve(top.text.size() + 2);
        out.push_back('(');
        out.append(top.text);
        out.push_back(')');
    } else {
        out = std::move(top.text);
    }
    m_entries.pop_back();
}

bool ExpressionStack::PopResult(std::string& out)
{
    // Underflows are checked first, so a parse that popped too much fails even if exactly one
    // entry remains.
    if (m_underflows != 0 || m_entries.size() != 1)
        return false;
    Pop(out, kLevelNever);
    return true;
}

void ExpressionStack::Mark()
{
    m_marks.push_back(uint32_t(m_entries.size()));
}

void ExpressionStack::Commit()
{
    if (!m_marks.empty())
        m_marks.pop_back();
}

void ExpressionStack::Rollback()
{
    if (m_marks.empty())
        return;
    // Entries pushed since the newest mark are dropped, and then the mark itself is removed.
    while (m_entries.size() > m_marks.back())
        m_entries.pop_back();
    m_marks.pop_back();
}
