/*
 * Exercises the converters' text stack. Entries pushed with a level are popped into a string and
 * wrapped in parentheses when the pop asks for a lower level. A pop on an empty stack is counted
 * rather than failing. Marks record sizes to roll back to, and PopResult accepts only a single
 * entry with no underflow.
 */
#include "ExpressionStack.h"

#include <gtest/gtest.h>

TEST(ExpressionStack, ParenthesesOnlyForLooserOperands)
{
    struct Case {
        const char* text;
        int32_t pushed;
        int32_t popped;
        const char* expected;
    };
    const Case cases[] = {
        {"A1+1", 11, 10, "(A1+1)"}, {"A1+1", 11, 11, "A1+1"}, {"x", 4, 3, "(x)"},
        {"x", 4, 255, "x"},         {"x", 255, 255, "x"},     {"x", 0, 0, "x"},
    };
    for (const Case& c : cases) {
        ExpressionStack stack;
        // From the table, only a pop level below the pushed one wraps the text: 11 popped at 10
        // gives "(A1+1)", while 11 at 11 and 4 at 255 stay bare.
        stack.Push(c.text, c.pushed);
        // The preset text shows that Pop replaces the output rather than appending to it.
        std::string out = "old text";
        stack.Pop(out, c.popped);
        EXPECT_EQ(out, c.expected) << c.text << " " << c.pushed << " " << c.popped;
        EXPECT_EQ(stack.Size(), 0u);
    }
}

TEST(ExpressionStack, EmptyPopLeavesOutputAndIsCounted)
{
    ExpressionStack stack;
    std::string out = "kept";
    stack.Pop(out, 255);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(stack.Underflows(), 1u);
    stack.Clear();
    EXPECT_EQ(stack.Underflows(), 0u);
}

TEST(ExpressionStack, MarkCommitRollback)
{
    ExpressionStack stack;
    const char* first = "abc";
    // The pointer-pair overload takes [first, first + 1), so this entry is just "a".
    stack.Push(first, first + 1, 0);
    stack.Push("b", 0);
    stack.Push("c", 0);
    stack.Mark();
    stack.Push("d", 0);
    stack.Push("e", 0);
    std::string out;
    stack.Pop(out, 255);
    stack.Push("f", 0);
    // Sizes so far are 3 at the mark, 5 after d and e, 4 after the pop and 5 after f; Rollback
    // cuts back to 3 and drops the mark.
    stack.Rollback();
    EXPECT_EQ(stack.Size(), 3u);
    EXPECT_EQ(stack.MarkCount(), 0u);
    stack.Pop(out, 255);
    EXPECT_EQ(out, "c");

    // A mark remembers a count, not entries: what was popped below it stays popped.
    stack.Mark();
    stack.Pop(out, 255);
    stack.Rollback();
    EXPECT_EQ(stack.Size(), 1u);

    stack.Mark();
    stack.Push("g", 0);
    stack.Commit();
    EXPECT_EQ(stack.Size(), 2u);
    EXPECT_EQ(stack.MarkCount(), 0u);
    // With no mark left, this Commit and the Rollback after it change nothing.
    stack.Commit();
    stack.Rollback();
    EXPECT_EQ(stack.Size(), 2u);

    stack.Mark();
    // Clear discards the marks too, so the later Rollback has no size to return to.
    stack.Clear();
    EXPECT_EQ(stack.Size(), 0u);
    EXPECT_EQ(stack.MarkCount(), 0u);
    stack.Rollback();
    EXPECT_EQ(stack.Size(), 0u);
}

// The conversion's final pop refuses a stack that a grammar misused, instead of
// handing on whatever text the last pop produced.
TEST(ExpressionStack, PopResultNeedsExactlyOneEntryAndNoUnderflow)
{
    ExpressionStack stack;
    std::string out = "old";
    stack.Push("2", 0);
    stack.Push("^", 3);
    EXPECT_FALSE(stack.PopResult(out));
    EXPECT_EQ(out, "old");

    stack.Clear();
    stack.Push("2", 0);
    std::string operand;
    stack.Pop(operand, 3);
    // This pop leaves operand as "2" and records an underflow, so the single "^2" entry still
    // fails PopResult.
    stack.Pop(operand, 3); // the operand that was never pushed
    stack.Push("^" + operand, 3);
    EXPECT_FALSE(stack.PopResult(out));
    EXPECT_EQ(out, "old");

    stack.Clear();
    EXPECT_FALSE(stack.PopResult(out));
    stack.Push("1+2", 11);
    EXPECT_TRUE(stack.PopResult(out));
    EXPECT_EQ(out, "1+2");
}
