// The calculator itself: evaluation, editing keys, the sheet.
#include "EngineTestSupport.h"

#include "CommaLocale.h"
#include "Evaluator.h"
#include "Sheet.h"

namespace {

using namespace enginetest;
using jorn::Codes;
using jorn::EvalError;
using jorn::Evaluator;
namespace c = jorn::code;

// Builds codes from plain ASCII text, for input given as a pasted string instead of as key codes.
Codes Ascii(const char* text)
{
    return jorn::CodesFromAscii(text);
}

TEST(engine_Evaluator, ExpressionsFollowTheCalculatorsPrecedence)
{
    struct Case {
        const char* name;
        Codes codes;
        const char* shown; // nullptr: an error
        EvalError error = EvalError::None;
    };
    // Traced: 2^3^2 is 512, so power groups to the right (3^2 = 9, then 2^9); (-)2^2 is -4, so
    // negation comes after the power; sin 30 = 0.5 shows angles in degrees; cos 60 squared is
    // 0.25, so squaring applies to the function's result; an unclosed ( is accepted and 2(3)
    // multiplies.
    const Case cases[] = {
        {"2+3x4", {'2', c::Plus, '3', c::Times, '4'}, "14"},
        {"(2+3)x4", {'(', '2', c::Plus, '3', ')', c::Times, '4'}, "20"},
        {"2^3^2", {'2', c::Power, '3', c::Power, '2'}, "512"},
        {"(-)2^2", {c::Negative, '2', c::Power, '2'}, "-4"},
        {"2^(-)1", {'2', c::Power, c::Negative, '1'}, "0.5"},
        {"1 EXP 3", {'1', c::Exp, '3'}, "1000"},
        {"sin 30", {c::Sin, '3', '0'}, "0.5"},
        {"cos 60 squared", {c::Cos, '6', '0', c::Square}, "0.25"},
        {"3x squared", {'3', c::Square}, "9"},
        {"(2+3", {'(', '2', c::Plus, '3'}, "5"},
        {"2(3)", {'2', '(', '3', ')'}, "6"},
        {"2^40", {'2', c::Power, '4', '0'}, "1.099511628E+12"},
        {"1/3", {'1', c::Divide, '3'}, "0.3333333333"},
        {"0.001", Ascii("0.001"), "1E-03"},
        {"log 1000", {c::Log, '1', '0', '0', '0'}, "3"},
        {"ln 1", {c::Ln, '1'}, "0"},
        {"pasted 2*3-1", Ascii("2*3-1"), "5"},
        {"pasted E", {'1', '.', '5', 'E', c::Plus, '2'}, "150"},
        {"1/0", {'1', c::Divide, '0'}, nullptr, EvalError::Math},
        {"log 0", {c::Log, '0'}, nullptr, EvalError::Math},
        {"ln -1", {c::Ln, c::Negative, '1'}, nullptr, EvalError::Math},
        {"tan 90", {c::Tan, '9', '0'}, nullptr, EvalError::Math},
        {"1E100", {'1', c::Exp, '1', '0', '0'}, nullptr, EvalError::Math},
        {"2++", {'2', c::Plus, c::Plus}, nullptr, EvalError::Syntax},
        {"1.2.3", Ascii("1.2.3"), nullptr, EvalError::Syntax},
        {"extra )", {'2', ')'}, nullptr, EvalError::Syntax},
        {"empty", {}, nullptr, EvalError::Syntax},
    };
    // Results show ten significant digits (1/3 as 0.3333333333, 2^40 as 1.099511628E+12), small
    // values such as 0.001 switch to the E form, and pasted ASCII operators and a plain E are read
    // as well.
    for (const Case& t : cases) {
        const auto r = Evaluator::Evaluate(t.codes, {});
        if (t.shown) {
            EXPECT_EQ(r.error, EvalError::None) << t.name;
            EXPECT_EQ(Evaluator::FormatNumber(r.value), t.shown) << t.name;
        } else {
            // Error cases compare only the kind of error; the value is not checked.
            EXPECT_EQ(r.error, t.error) << t.name;
        }
    }
    // Deep nesting is refused instead of exhausting the stack.
    EXPECT_EQ(Evaluator::Evaluate(Codes(5000, '('), {}).error, EvalError::Syntax);
}

TEST(engine_Evaluator, NumbersReadRightOnThePcAndBack)
{
    // Negative, a 13-digit integer, a small fraction and a plain integer, each turned into codes
    // and read back.
    for (double v : {-4.0, 1099511627776.0, 0.000012345, 7.0}) {
        const Codes codes = Evaluator::NumberCodes(v);
        double back = 0;
        ASSERT_TRUE(Evaluator::ParseNumber(codes, back)) << v;
        // The value read back is compared with the formatted number after Normalise, which allows
        // for rounding in the ten-digit display.
        EXPECT_DOUBLE_EQ(back, jorn::Evaluator::Normalise(std::stod(Evaluator::FormatNumber(v))));
    }
    // A negative number starts with the Negative key code, not an ASCII minus.
    EXPECT_EQ(Evaluator::NumberCodes(-4), (Codes{c::Negative, '4'}));
}

// Qt sets the process locale from the environment at start-up; a French one reads and
// writes numbers with a decimal comma, which the calculator never sees.
TEST(engine_Evaluator, NumbersReadAndWriteWithAPointUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << CommaLocale::SkipReason();
    // Each case holds a decimal point or an E form that would be misread if parsing followed the
    // comma locale.
    const struct {
        const char* name;
        Codes codes;
        const char* shown;
    } cases[] = {
        {"1.5+1", {'1', '.', '5', c::Plus, '1'}, "2.5"},
        {"1/4", {'1', c::Divide, '4'}, "0.25"},
        {"1+2", {'1', c::Plus, '2'}, "3"},
        {"2^40", {'2', c::Power, '4', '0'}, "1.099511628E+12"},
        {"1.5 EXP (-)3", {'1', '.', '5', c::Exp, c::Negative, '3'}, "1.5E-03"},
        {"pasted E", {'1', '.', '5', 'E', c::Plus, '2'}, "150"},
        {".5E-999", {'.', '5', c::Exp, c::Negative, '9', '9', '9'}, "0"},
    };
    for (const auto& t : cases) {
        const auto r = Evaluator::Evaluate(t.codes, {});
        EXPECT_EQ(r.error, EvalError::None) << t.name;
        EXPECT_EQ(Evaluator::FormatNumber(r.value), t.shown) << t.name;
    }
    // .5E-999 above comes out as 0 with no error, while 9E999 gives a Math error.
    EXPECT_EQ(Evaluator::Evaluate(Codes{'9', c::Exp, '9', '9', '9'}, {}).error, EvalError::Math);
    double read = 0;
    // ParseNumber reads an ASCII minus and point here too.
    ASSERT_TRUE(Evaluator::ParseNumber(Ascii("-2.75"), read));
    EXPECT_EQ(read, -2.75);
    // Normalise rounds away the binary noise, so 0.1 + 0.2 equals 0.3 exactly.
    EXPECT_EQ(Evaluator::Normalise(0.1 + 0.2), 0.3);
    EXPECT_EQ(Evaluator::NumberCodes(0.5), Ascii("0.5"));
}

TEST(engine_Sheet, FormulasSumsReferencesAndCircles)
{
    // SetFromCodes takes the column, then the row: (1, 3) is A3, as its product A1 x $A$2 = 2 x 3
    // = 6 shows.
    jorn::Sheet sheet;
    sheet.SetFromCodes(1, 1, Ascii("2"));
    sheet.SetFromCodes(1, 2, Ascii("3"));
    sheet.SetFromCodes(1, 3, Codes{'=', 'A', '1', c::Times, '$', 'A', '$', '2'});
    // Sums A1:A3, 2 + 3 + 6 = 11; the ) closes the CellSum call.
    sheet.SetFromCodes(2, 1, Codes{'=', c::CellSum, 'A', '1', ':', 'A', '3', ')'});
    // C1 and C2 refer to each other, so both show ERR.
    sheet.SetFromCodes(3, 1, Ascii("=C2+1"));
    sheet.SetFromCodes(3, 2, Ascii("=C1"));
    sheet.SetFromCodes(4, 1, Ascii("=F1"));
    sheet.SetFromCodes(5, 1, Ascii("hello"));
    sheet.Recalculate();
    EXPECT_EQ(sheet.ValueAt(1, 3).number, 6);
    EXPECT_EQ(sheet.ValueAt(2, 1).number, 11);
    EXPECT_EQ(jorn::ScreenTextOfCodes(sheet.DisplayCodes(3, 1)), U"ERR") << "circular";
    EXPECT_EQ(jorn::ScreenTextOfCodes(sheet.DisplayCodes(4, 1)), U"ERR") << "outside the sheet";
    EXPECT_EQ(jorn::ScreenTextOfCodes(sheet.DisplayCodes(5, 1)), U"hello");

    // Shifting keeps $ parts and makes references that leave the sheet unusable.
    const Codes shifted = jorn::Sheet::ShiftReferences(Ascii("A1+$B2+C$3+$D$4"), 1, 2);
    // Shifted one column and two rows: A1 becomes B3, $B2 keeps column B and moves to row 4, C$3
    // keeps row 3, and $D$4 stays as it is.
    EXPECT_EQ(jorn::ScreenTextOfCodes(shifted), U"B3+$B4+D$3+$D$4");
    // Moving A1 back one column and one row leaves the sheet, and the result is written as @0.
    EXPECT_EQ(jorn::ScreenTextOfCodes(jorn::Sheet::ShiftReferences(Ascii("A1"), -1, -1)), U"@0");
}

class engine_Calculator : public EngineFixture {};

TEST_F(engine_Calculator, EditingKeysAnsAndHistory)
{
    Start();
    Keys({k::D2, k::Plus, k::D3, k::Exe});
    // AnsText gives the last result as text.
    EXPECT_EQ(jorn::control::AnsText(), "5");
    Keys({k::Times, k::D2, k::Exe}); // an operator first gets Ans in front
    EXPECT_EQ(jorn::control::AnsText(), "10");
    EXPECT_TRUE(Screen().contains(QString::fromUtf8("Ans\u00D72"))) << Screen().toStdString();
    // 1 2 3, Left, Left, 9 -> 1923; DEL removes the 9 again; DEL at the start removes the 1.
    Keys({k::D1, k::D2, k::D3, k::Left, k::Left, k::D9});
    EXPECT_TRUE(Screen().contains("1923"));
    Keys({k::Del});
    EXPECT_TRUE(Screen().contains("123"));
    Keys({k::Left, k::Left, k::Del});
    Keys({k::Exe});
    EXPECT_EQ(jorn::control::AnsText(), "23");
    Keys({k::Shift, k::Negative, k::Plus, k::D1, k::Exe}); // SHIFT (-) is Ans
    EXPECT_EQ(jorn::control::AnsText(), "24");
    Keys({k::Up, k::Up, k::Exe}); // recalls "23" (the line before Ans+1)
    EXPECT_EQ(jorn::control::AnsText(), "23");
    // ALPHA COS types E; AC then clears the line before the next entry.
    Keys({k::Alpha, k::Cos}); // E
    Keys({k::AcOn, k::D1, k::Divide, k::D0, k::Exe});
    EXPECT_TRUE(Screen().contains("Math ERROR"));
    Keys({k::D5});
    EXPECT_TRUE(Screen().contains("Math ERROR")) << "other keys leave the error";
    Keys({k::Left});
    EXPECT_FALSE(Screen().contains("ERROR")) << "an arrow returns to editing";
    Keys({k::AcOn, k::D2, k::Plus, k::Plus, k::Exe});
    EXPECT_TRUE(Screen().contains("Syntax ERROR"));
    Keys({k::Exit, k::AcOn});
    // The errors left Ans at the last good result.
    EXPECT_EQ(jorn::control::AnsText(), "23");
}

TEST_F(engine_Calculator, MenuOpensEachApplicationAndTheMenuLineShowsItsBoxes)
{
    Start();
    Keys({k::Menu});
    EXPECT_TRUE(Screen().contains("MAIN MENU"));
    // Menu entry 3 opens the application whose menu line shows these six boxes.
    Keys({k::D3});
    EXPECT_TRUE(Screen().contains("BACK REST SAVE OPEN MULT SD"));
    // Exit back to the menu, three rows down and EXE open another entry, whose screen must show
    // this text.
    Keys({k::Exit, k::Down, k::Down, k::Down, k::Exe});
    EXPECT_TRUE(Screen().contains("01.00.0100")) << Screen().toStdString();
    Keys({k::Menu, k::D2});
    EXPECT_TRUE(Screen().contains("COPY PSTE = DEL SEL SUM"));
    // Typing in the sheet: 4 EXE into A1, then =A1x2 into A2.
    Keys({k::D4, k::Exe, k::F3, k::Alpha, k::XThetaT, k::D1, k::Times, k::D2, k::Exe});
    Keys({k::Up});
    EXPECT_TRUE(Screen().contains(QString::fromUtf8("A2:=A1\u00D72"))) << Screen().toStdString();
    EXPECT_TRUE(Screen().contains("8"));
    // The notices of the check task repeat the same pair three times.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_CHECK), (std::vector<uint32_t>{10, 11, 10, 11, 10, 11}))
        << "every sheet change recalculates as a computation";
}

TEST_F(engine_Calculator, ResultsAndCellsKeepTheirPointUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << CommaLocale::SkipReason();
    Start();
    // 1.5 + 1 typed with the Point key must give 2.5 with a point, both in Ans and on screen.
    Keys({k::D1, k::Point, k::D5, k::Plus, k::D1, k::Exe});
    EXPECT_EQ(jorn::control::AnsText(), "2.5");
    EXPECT_TRUE(Screen().contains("2.5")) << Screen().toStdString();
    Keys({k::D1, k::Divide, k::D4, k::Exe});
    EXPECT_EQ(jorn::control::AnsText(), "0.25");
    // 1.5 EXE into A1 of the sheet.
    Keys({k::Menu, k::D2, k::D1, k::Point, k::D5, k::Exe});
    EXPECT_TRUE(Screen().contains("1.5")) << Screen().toStdString();
    // No comma anywhere on screen, neither in results nor in cells.
    EXPECT_FALSE(Screen().contains(",")) << Screen().toStdString();
}

TEST_F(engine_Calculator, UnarmedDataTasksShowLinkError)
{
    // Each setup call returns 0, yet the check task was never armed for data, so F1 shows Link
    // ERROR.
    ASSERT_EQ(Create(), 0u);
    ASSERT_EQ(CreateTask(JRAI_TASK_CHECK), 0u);
    ASSERT_EQ(KeyRequest(JRAI_KEY_START), 0u);
    ASSERT_EQ(Request(JRAI_TASK_CHECK), 0u);
    Keys({k::F1});
    EXPECT_TRUE(Screen().contains("Link ERROR"));
}

} // namespace
