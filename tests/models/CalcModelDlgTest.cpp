/*
 * Checks the calculator-model dialog at two levels: LayoutCalcModelDlg as a pure function from
 * font measures to rectangles, and a live CCalcModelDlg for its texts, buttons, Escape handling,
 * selection and language preselection. It also checks the map from Qt languages to primary
 * language ids. Layout cases are compared through the operator== below, and the two stream
 * operators make a failing case print every rectangle. Dialog tests build the dialog and call
 * OnInitDialog before show, then read controls through its accessors; the fixture installs the
 * English texts first and clears the language override afterwards.
 */
#include "ControlId.h"
#include "ModelTestFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

// Found by argument lookup, so outside the anonymous namespace.
static bool operator==(const CalcModelDlgLayout& a, const CalcModelDlgLayout& b)
{
    // Every field takes part, the hidden-Cancel flag and the dialog size included, so a case fails
    // if any single rectangle is off.
    return a.label == b.label && a.text == b.text && a.radios == b.radios && a.ok == b.ok &&
           a.cancel == b.cancel && a.cancelVisible == b.cancelVisible && a.dialog == b.dialog;
}

static std::ostream& operator<<(std::ostream& out, const QRect& r)
{
    // Prints as (x,y wxh), for example (20,10 280x16), the same shape the expected rectangles are
    // written in below.
    return out << '(' << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}

// Lists the radios in order and marks a hidden Cancel, so gtest's failure message shows the whole
// computed layout next to the expected one.
static std::ostream& operator<<(std::ostream& out, const CalcModelDlgLayout& l)
{
    out << "label " << l.label << " text " << l.text << " radios";
    for (const QRect& r : l.radios)
        out << ' ' << r;
    return out << " ok " << l.ok << " cancel " << l.cancel << (l.cancelVisible ? "" : " hidden") << " dialog "
               << l.dialog.width() << 'x' << l.dialog.height();
}

namespace {

// All cases share a 320x160 base dialog, a 280-wide label, a 300-wide text limit, a 90x26 OK,
// 16-pixel lines and an 85-wide Save and Exit text; only the mode, Cancel's size, the launch text
// width and the model names' widths vary.
CalcModelDlgMetrics Metrics(int mode, QSize cancel, int launchWidth, std::vector<int> names)
{
    CalcModelDlgMetrics m;
    m.mode = mode;
    m.dialog = QSize(320, 160);
    m.label = QSize(280, 16);
    m.text = QSize(300, 16);
    m.ok = QSize(90, 26);
    m.cancel = cancel;
    m.textHeight = 16;
    m.launchTextWidth = launchWidth;
    m.saveExitTextWidth = 85;
    m.nameWidths = std::move(names);
    return m;
}

} // namespace

TEST(CalcModelDlgLayout, FollowsTheFontMeasures)
{
    struct Case {
        const char* what;
        CalcModelDlgMetrics metrics;
        CalcModelDlgLayout expected;
    };
    // Each radio is its name width plus 32 (50 gives 82), and radios step 24 from y 40. The text
    // starts 16 below the last radio, the buttons 19 below the text, and the dialog ends 42 below
    // OK's bottom. In case one a 700-wide text over the 300 limit takes three 16-pixel lines (48),
    // so OK is at 96+48+19 = 163, the dialog is 163+26+42 = 231 high, and OK is centred at 181-45
    // = 136 in the 362-wide dialog.
    const Case cases[] = {
        {"first run: a long text wraps to the width limit, a wide model widens the dialog",
         Metrics(1, {90, 26}, 700, {50, 320}),
         {QRect(20, 10, 280, 16),
          QRect(20, 96, 300, 48),
          {QRect(20, 40, 82, 16), QRect(20, 64, 352, 16)},
          QRect(136, 163, 90, 26),
          QRect(201, 163, 90, 26),
          false,
          QSize(362, 231)}},
        {"upgrade: a short text keeps its width",
         Metrics(2, {100, 30}, 200, {50, 60}),
         {QRect(20, 10, 280, 16),
          QRect(20, 96, 200, 16),
          {QRect(20, 40, 82, 16), QRect(20, 64, 92, 16)},
          QRect(110, 131, 100, 26),
          QRect(180, 131, 100, 30),
          false,
          QSize(320, 199)}},
        {"change: OK takes \"Save and Exit\" plus 20 and the buttons sit beside the centre",
         Metrics(0, {100, 26}, 700, {50, 60, 70}),
         {QRect(20, 10, 280, 16),
          QRect(20, 120, 300, 16),
          {QRect(20, 40, 82, 16), QRect(20, 64, 92, 16), QRect(20, 88, 102, 16)},
          QRect(35, 155, 105, 26),
          QRect(180, 155, 105, 26),
          true,
          QSize(320, 223)}},
        {"change: a wider Cancel sets the button width",
         Metrics(0, {120, 26}, 0, {50}),
         {QRect(20, 10, 280, 16),
          QRect(20, 72, 300, 16),
          {QRect(20, 40, 82, 16)},
          QRect(20, 107, 120, 26),
          QRect(180, 107, 120, 26),
          true,
          QSize(320, 175)}},
    };
    // In mode 0 the button width is the larger of Save and Exit plus 20 (105) and Cancel's width;
    // OK ends 20 left of the centre and Cancel starts 20 right of it, giving 160-20-105 = 35 and
    // 180 in case three, and 160-20-120 = 20 with case four's 120-wide Cancel. In case two OK
    // takes Cancel's width of 100, while the dialog height follows OK's 26, not Cancel's 30:
    // 131+26+42 = 199.
    for (const Case& c : cases)
        EXPECT_EQ(LayoutCalcModelDlg(c.metrics), c.expected) << c.what;
}

// Holds no state of its own; it only sets the texts up and clears the language override.
class CalcModelDlgTest : public ::testing::Test {
protected:
    // The captions checked below are the English ones, so these texts must be installed before any
    // dialog is built.
    void SetUp() override { InstallEnglishTexts(); }
    // Otherwise an override set by one test would decide UserDefaultLangId for every later test.
    void TearDown() override { SetUserDefaultLangIdOverride(std::nullopt); }

    // ABS marks start at 0x100, so only the low byte carries the index (Model 2 has 0x102, read
    // back as 0x02), and user ROM alternates 0 and 1 by the index's parity.
    static std::vector<CalcModelEntry> Models(int count)
    {
        std::vector<CalcModelEntry> list;
        for (int i = 0; i < count; ++i) {
            CalcModelEntry entry;
            entry.strName = QStringLiteral("Model %1").arg(i);
            entry.strPath = QStringLiteral("Folder%1").arg(i);
            entry.strDllName = QStringLiteral("lib%1.so").arg(i);
            entry.nABSMark = 0x100 + i;
            entry.nUserROM = i % 2;
            list.push_back(entry);
        }
        return list;
    }
};

TEST_F(CalcModelDlgTest, ShowsItsTextsAndButtonsPerMode)
{
    struct Case {
        int mode;
        const char* text;
        const char* ok;
        bool cancel;
        bool closeButton;
    };
    // Mode 0 changes the model, with Save and Exit, a visible Cancel and a close button; modes 1
    // and 2 show the same launch text and hide both Cancel and the close button.
    const Case cases[] = {
        {0, "The selected model is used from the next start.", "Save and Exit", true, true},
        {1, "Clicking OK launches an emulator for the selected calculator.", "OK", false, false},
        {2, "Clicking OK launches an emulator for the selected calculator.", "OK", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CCalcModelDlg dialog(Models(3), QString(), c.mode, QString(), nullptr);
        dialog.OnInitDialog();
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Select Calculator Model");
        EXPECT_EQ(dialog.SelectLabel()->text(), "Select a calculator model.");
        EXPECT_EQ(dialog.ModelText()->text(), c.text);
        EXPECT_EQ(dialog.OkButton()->text(), c.ok);
        EXPECT_EQ(dialog.CancelButton()->isVisible(), c.cancel);
        EXPECT_EQ(bool(dialog.windowFlags() & Qt::WindowCloseButtonHint), c.closeButton);
        for (int i = 0; i < 3; ++i) {
            // Radio control ids run from 2001 in list order.
            EXPECT_EQ(GetControlId(dialog.RadioButton(i)), 2001 + i);
            EXPECT_EQ(dialog.RadioButton(i)->text(), QStringLiteral("Model %1").arg(i));
        }
        // With an empty list path and no current name, every mode starts on the first radio.
        EXPECT_TRUE(dialog.RadioButton(0)->isChecked());
        // The text label is reachable by its control id as well, and both ways must give the same
        // widget.
        EXPECT_EQ(FindChildByControlId(&dialog, IDC_CALCMODEL_TEXT), dialog.ModelText());
    }
}

TEST_F(CalcModelDlgTest, OkTakesTheClickedModel)
{
    // In change mode the current name chooses the start radio, here index 1.
    CCalcModelDlg dialog(Models(3), QString(), CCalcModelDlg::ModeChange, QStringLiteral("Model 1"), nullptr);
    dialog.OnInitDialog();
    dialog.show();
    EXPECT_EQ(dialog.GetSelectedIndex(), 1) << "the current model";
    EXPECT_TRUE(dialog.RadioButton(1)->isChecked());
    EXPECT_EQ(dialog.m_strName, "Model 1") << "the current name until a choice is made";
    // click() goes through the buttons' signals as a user click would, so the dialog's own
    // handlers change the selection and accept.
    dialog.RadioButton(2)->click();
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_strName, "Model 2");
    EXPECT_EQ(dialog.m_strPath, "Folder2");
    EXPECT_EQ(dialog.m_strDllName, "lib2.so");
    // Model 2's 0x102 is cut to its low byte, and its user ROM is 0 because 2 is even.
    EXPECT_EQ(dialog.m_byABSMark, 0x02);
    EXPECT_EQ(dialog.m_nUserROM, 0);
}

TEST_F(CalcModelDlgTest, EscapeCancelsExceptOnAFirstRun)
{
    // In modes 0 and 2, Escape hides the dialog and leaves IDCANCEL as its result.
    for (int mode : {0, 2}) {
        CCalcModelDlg dialog(Models(2), QString(), mode, QString(), nullptr);
        dialog.OnInitDialog();
        dialog.show();
        PressEscape(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), IDCANCEL);
    }
    CCalcModelDlg dialog(Models(2), QString(), CCalcModelDlg::ModeFirstRun, QString(), nullptr);
    dialog.OnInitDialog();
    dialog.show();
    // In the first-run mode neither Escape nor close() hides the dialog.
    PressEscape(dialog);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(CalcModelDlgTest, ClicksBeyondTheHundredthModelSelectNothing)
{
    // With 101 models a radio is still made for the 101st, with id 2101, but clicking it leaves
    // the selection at 99; only the first 100 models can be picked.
    CCalcModelDlg dialog(Models(101), QString(), CCalcModelDlg::ModeChange, QString(), nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(GetControlId(dialog.RadioButton(100)), 2101);
    dialog.RadioButton(99)->click();
    EXPECT_EQ(dialog.GetSelectedIndex(), 99);
    dialog.RadioButton(100)->click();
    EXPECT_EQ(dialog.GetSelectedIndex(), 99);
}

TEST_F(CalcModelDlgTest, FirstRunPreselectsByLanguageFromTheList)
{
    TempSettings settings;
    const QString list = settings.ProgramFolderPath() + "ModelData.ini";
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // PCLang also reads hex: 0x11 equals 17, so Model 1 and Model 2 share a language, and the
    // earlier one wins.
    file.write("[Model 0]\nPCLang=9\n[Model 1]\nPCLang=0x11\n[Model 2]\nPCLang=17\n");
    file.close();
    struct Case {
        uint16_t langId;
        int selected;
    };
    // 0x0411 has primary id 0x11 and picks Model 1, and 0x0409 has primary 9 and picks Model 0;
    // 0x0407, primary 7, matches no section and falls back to index 0.
    for (const Case& c : {Case{0x0411, 1}, Case{0x0409, 0}, Case{0x0407, 0}}) {
        SetUserDefaultLangIdOverride(c.langId);
        CCalcModelDlg dialog(Models(3), list, CCalcModelDlg::ModeFirstRun, QString(), nullptr);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.GetSelectedIndex(), c.selected) << std::hex << c.langId;
    }
}

TEST(UserLocale, MapsLanguagesToPrimaryIds)
{
    struct Case {
        QLocale::Language language;
        uint16_t id;
    };
    // Languages without an entry, Welsh here, and the C locale map to 0.
    const Case cases[] = {
        {QLocale::English, 0x09}, {QLocale::French, 0x0C},     {QLocale::German, 0x07},
        {QLocale::Spanish, 0x0A}, {QLocale::Italian, 0x10},    {QLocale::Japanese, 0x11},
        {QLocale::Chinese, 0x04}, {QLocale::Portuguese, 0x16}, {QLocale::Dutch, 0x13},
        {QLocale::Russian, 0x19}, {QLocale::Korean, 0x12},     {QLocale::Welsh, 0x00},
        {QLocale::C, 0x00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrimaryLanguageId(c.language), c.id) << QLocale::languageToString(c.language).toStdString();
    // An override comes back whole, sublanguage bits included.
    SetUserDefaultLangIdOverride(0x040C);
    EXPECT_EQ(UserDefaultLangId(), 0x040C);
    SetUserDefaultLangIdOverride(std::nullopt);
    // Without the override the system locale's language decides, as the table gives it.
    const Case* system = std::find_if(std::begin(cases), std::end(cases), [](const Case& c) {
        return c.language == QLocale::system().language();
    });
    // The check below needs the test machine's locale language to be one of the table's.
    ASSERT_NE(system, std::end(cases)) << "the tests' locale is none of the table's";
    // MAKELANGID places SUBLANG_DEFAULT (1) above the ten-bit primary id, so English comes back as
    // 0x0409; an unmapped language gives 0.
    EXPECT_EQ(UserDefaultLangId(), system->id ? MAKELANGID(system->id, SUBLANG_DEFAULT) : 0);
}
