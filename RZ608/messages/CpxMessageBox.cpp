/*
 * Turns a numbered message code into a message box in two table steps: kCodes maps the code to a
 * record number, and kRecords gives that record's box style, string id and insert count.
 * ShowMessage checks the code and loads the record's text through ResourceModule. It fills "%1"
 * and "%2" with FormatText when the record takes inserts, then passes the result to AppMessageBox.
 * AppMessageBox adds the caption, packs everything into a MessageBoxRequest and returns what
 * ShowMessageBox returns. Both tables are constexpr and are checked against each other at compile
 * time.
 */
#include "messages/CpxMessageBox.h"

#include "messages/EnglishTexts.h"
#include "MessageBoxes.h"
#include "ResourceModule.h"
#include "WinTypes.h"

#include <array>

namespace {

using Record = CpxMessageBox::Record;

// Record n shows string 40000 + n; record 45 shows string 100 but no code uses it.
// Records no code uses show a plain OK box.
constexpr Record Rec(uint32_t record, uint32_t style, uint32_t inserts)
{
    // The reserved fields are always zero here. For example, Rec(3, kOkError, 1) yields style
    // MB_OK | MB_ICONERROR, string id 40003 and one insert.
    return Record{style, 0, 0, record == 45 ? 100u : 40000u + record, inserts};
}
constexpr Record Unused(uint32_t record)
{
    return Rec(record, MB_OK, 0);
}

constexpr uint32_t kOkError = MB_OK | MB_ICONERROR;
constexpr uint32_t kOkWarning = MB_OK | MB_ICONWARNING;
constexpr uint32_t kOkInfo = MB_OK | MB_ICONINFORMATION;
constexpr uint32_t kRetryCancelError = MB_RETRYCANCEL | MB_ICONERROR;
constexpr uint32_t kYesNoQuestion2 = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
constexpr uint32_t kYesNoCancelQuestion3 = MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3;

// The table is indexed by record number. Each entry passes its own number, so an entry out of
// place breaks the static_assert below.
constexpr std::array<Record, CpxMessageBox::kRecordCount> kRecords = {
    Rec(0, MB_OK, 0), // shows no box
    Rec(1, kYesNoCancelQuestion3, 0),
    Rec(2, kYesNoQuestion2, 1),
    Rec(3, kOkError, 1),
    Unused(4),
    Unused(5),
    Rec(6, kYesNoCancelQuestion3, 0),
    Rec(7, kOkWarning, 0),
    Unused(8),
    Rec(9, kOkWarning, 0),
    Unused(10),
    Unused(11),
    Unused(12),
    Rec(13, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, 0),
    Unused(14),
    Rec(15, kOkWarning, 0),
    Unused(16),
    Rec(17, kOkWarning, 1),
    Unused(18),
    Rec(19, kOkWarning, 0),
    Unused(20),
    Rec(21, kOkError, 0),
    Rec(22, kOkError, 1),
    Rec(23, kOkError, 0),
    Rec(24, kRetryCancelError, 1),
    Rec(25, kRetryCancelError, 1),
    Rec(26, kOkError, 1),
    Rec(27, kOkWarning, 0),
    Rec(28, kYesNoQuestion2, 0),
    Rec(29, kYesNoQuestion2, 0),
    Rec(30, kRetryCancelError, 0),
    Rec(31, kOkWarning, 1),
    Rec(32, kOkWarning, 0),
    Unused(33),
    Rec(34, kOkError, 0),
    Rec(35, kOkError, 1),
    Rec(36, kOkWarning, 0),
    Rec(37, kOkError, 0),
    Rec(38, kOkError, 0),
    Rec(39, kOkError, 0),
    Rec(40, kOkError, 1),
    Rec(41, kOkError, 0),
    Rec(42, kOkError, 0),
    Rec(43, kOkError, 0),
    Rec(44, kOkError, 0),
    Unused(45),
    Rec(46, kOkWarning, 0),
    // Takes one insert although its text has no place for it; the insert is dropped.
    Rec(47, kOkError, 1),
    Rec(48, kOkWarning, 0),
    Rec(49, kOkInfo, 0),
    Rec(50, kOkWarning, 0),
    Rec(51, kOkWarning, 0),
    Rec(52, kOkInfo, 1),
    Rec(53, kOkInfo, 0),
    Rec(54, kOkInfo, 0),
    Rec(55, kOkInfo, 0),
    Rec(56, MB_YESNO | MB_ICONINFORMATION, 1),
    Rec(57, kOkInfo, 0),
};

// Codes 21, 22, 23 and 79 have no message of their own; they show nothing, like code 0.
constexpr std::array<uint8_t, CpxMessageBox::kCodeCount> kCodes = {
    0,  3,  3,  3,  3,  3,  27, 27, 27, 27, // 0-9
    19, 19, 0,  9,  13, 0,  0,  6,  34, 30, // 10-19
    41, 0,  0,  0,  3,  3,  7,  15, 22, 25, // 20-29
    27, 42, 38, 37, 37, 42, 38, 37, 39, 28, // 30-39
    29, 31, 31, 40, 35, 36, 26, 2,  1,  24, // 40-49
    24, 1,  36, 36, 25, 25, 25, 22, 17, 17, // 50-59
    17, 32, 23, 43, 44, 44, 46, 21, 47, 48, // 60-69
    49, 50, 51, 52, 53, 54, 55, 56, 57, 0,  // 70-79
};

// The build fails if a record's string id does not match its index, or if any code names a record
// past the end. For example, Rec(7, ...) placed at index 8 gives 40007, not 40008.
static_assert([] {
    for (size_t n = 0; n < kRecords.size(); ++n) {
        if (kRecords[n].stringId != (n == 45 ? 100 : 40000 + n))
            return false;
    }
    for (uint8_t record : kCodes) {
        if (record >= kRecords.size())
            return false;
    }
    return true;
}());

QString InsertText(const char* insert)
{
    return insert ? QString::fromUtf8(insert) : QString();
}

// The placeholder number of a "%" followed by this character, or 0 when it is no
// placeholder. "%0" counts as one that no insert fills.
int PlaceholderNumber(QChar c)
{
    // For example, 'B' gives 11 and '2' gives 2. Lowercase letters and other characters give 0, so
    // "%a" stays as text.
    if (c >= u'0' && c <= u'9')
        return c == u'0' ? -1 : c.unicode() - u'0';
    if (c >= u'A' && c <= u'Z')
        return 10 + (c.unicode() - u'A');
    return 0;
}

} // namespace

std::span<const uint8_t, CpxMessageBox::kCodeCount> CpxMessageBox::CodeTable()
{
    return kCodes;
}

std::span<const CpxMessageBox::Record, CpxMessageBox::kRecordCount> CpxMessageBox::RecordTable()
{
    return kRecords;
}

QString CpxMessageBox::FormatText(const QString& format, int insertCount, const char* insert1,
                                  const char* insert2)
{
    const QString inserts[2] = {InsertText(insert1), InsertText(insert2)};
    QString text;
    text.reserve(format.size() + inserts[0].size() + inserts[1].size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A '%' that is the last character has no following character and is kept. In "%%1" the
        // first '%' is kept, and the second '%', with its '1', takes insert1.
        const int number = c == u'%' && i + 1 < format.size() ? PlaceholderNumber(format[i + 1]) : 0;
        if (number == 0) {
            text += c;
            continue;
        }
        ++i;
        // Only numbers 1 and 2 can be filled, and only up to insertCount. With insertCount 1, "%2"
        // becomes "?" even when insert2 is given. "%0" and "%A" always become "?".
        if (number >= 1 && number <= insertCount && number <= 2)
            text += inserts[number - 1];
        else
            text += u'?';
    }
    return text;
}

int CpxMessageBox::ShowMessage(int code, const char* insert1, const char* insert2)
{
    // The unsigned cast turns a negative code into a large value, so -1 also fails here.
    if (uint32_t(code) >= uint32_t(kCodeCount))
        return kFailed;
    if (code == 0)
        return IDOK;
    const uint32_t number = kCodes[code];
    // Codes 12, 15 and 16 also map to record 0, so they return IDOK without a box.
    if (number == 0)
        return IDOK;
    if (number >= uint32_t(kRecordCount))
        return kFailed;
    const Record& record = kRecords[number];

    const QString format = ResourceModule::LoadString(record.stringId);
    QString text;
    // With no inserts the text is used as loaded, and any "%" in it is left alone. For example,
    // code 1 maps to record 3, which is string 40003 with one insert, so its "%1" takes insert1.
    switch (record.inserts) {
    case 0:
        text = format;
        break;
    case 1:
        text = FormatText(format, 1, insert1, nullptr);
        break;
    case 2:
        text = FormatText(format, 2, insert1, insert2);
        break;
    default:
        return kFailed;
    }
    // What the box passes on as inserts is what the text could take.
    return AppMessageBox(text, record.style, code, record.inserts >= 1 ? insert1 : nullptr,
                         record.inserts >= 2 ? insert2 : nullptr);
}

int AppMessageBox(const QString& text, uint32_t style, int code, const char* insert1, const char* insert2)
{
    MessageBoxRequest request;
    request.text = text;
    // The caption is loaded again on each call rather than kept.
    request.caption = ResourceModule::LoadString(StringId::AppTitle);
    request.style = style;
    request.code = code;
    request.insert1 = InsertText(insert1);
    request.insert2 = InsertText(insert2);
    return ShowMessageBox(request);
}
