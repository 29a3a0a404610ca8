#pragma once
// The formula converters build their output bottom-up: each semantic action pops the
// translations of its operands, combines them and pushes the result. Popping for a
// context of a given level adds parentheses exactly when the operand binds more loosely
// than the context allows. Marks let a grammar alternative that pushed entries and then
// failed be undone before the next one is tried.
//
// Not thread-safe: each converter owns one stack and runs on the user-interface thread.
#include "ExpressionEntry.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class ExpressionStack {
public:
    // The level that never adds parentheses: argument positions and the final result.
    static constexpr int32_t kLevelNever = 255;

    // Removes every entry, then every mark, and forgets earlier underflows.
    void Clear();
    void Push(std::string text, int32_t level);
    // The text its subject matched, as a semantic action receives it.
    void Push(const char* first, const char* last, int32_t level);
    // Moves the top entry's text into out, in parentheses when its level is greater than
    // level. An empty stack leaves out as it was and counts an underflow.
    void Pop(std::string& out, int32_t level);
    // The final pop of a conversion, at kLevelNever. False, with out unchanged, when a pop
    // met an empty stack or the stack does not hold exactly one entry: a grammar that
    // pops what it never pushed, or leaves more behind, has gone wrong whatever text it
    // produced.
    bool PopResult(std::string& out);
    void Mark();
    void Commit();
    void Rollback();

    size_t Size() const { return m_entries.size(); }
    size_t MarkCount() const { return m_marks.size(); }
    // Pops that met an empty stack since the last Clear.
    uint32_t Underflows() const { return m_underflows; }

private:
    std::deque<ExpressionEntry> m_entries;
    std::deque<uint32_t> m_marks;
    uint32_t m_underflows = 0;
};
