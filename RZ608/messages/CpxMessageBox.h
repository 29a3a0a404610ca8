// messages/: the program's message boxes and its English texts (menus, dialogs, strings by id). It includes
// its own headers and those of base/ (RZ608/Layers.cmake); outside RZ608/ it builds on common/, platform/
// and the generated addresses.

#pragma once

#include <QString>
#include <cstdint>
#include <span>

// Every message the program shows the user, by code (0 to 79). A code picks a message
// record; the record gives the box style, the string id of the text and how many inserts
// the text takes. The text comes from the active resource module, so a language module
// translates every message. Never instantiated: only ShowMessage is used.
class CpxMessageBox {
public:
    CpxMessageBox() = delete;
    virtual ~CpxMessageBox() = default;

    struct Record {
        uint32_t style;
        uint32_t reserved1;
        uint32_t reserved2;
        uint32_t stringId;
        uint32_t inserts;
    };

    static constexpr int kCodeCount = 80;
    static constexpr int kRecordCount = 58;
    // Bad code or record: no box.
    static constexpr int kFailed = int(0x80000000u);

    // Shows the message of the code with its inserts (UTF-8; NULL where the record takes
    // none) and returns the button pressed: IDOK, IDCANCEL, IDRETRY, IDYES or IDNO. Codes
    // without a box return IDOK.
    static int ShowMessage(int code, const char* insert1 = nullptr, const char* insert2 = nullptr);

    // The record number of each code, and the records.
    static std::span<const uint8_t, kCodeCount> CodeTable();
    static std::span<const Record, kRecordCount> RecordTable();

    // Puts the inserts in place of "%1" and "%2" in one pass: the inserted text is never
    // scanned again, a NULL insert is empty, invalid UTF-8 is replaced, a placeholder
    // ("%" and 0-9 or A-Z) past insertCount becomes "?", any other "%" stays.
    static QString FormatText(const QString& format, int insertCount, const char* insert1,
                              const char* insert2);
};

// "A system error has occurred", with the advice to restart and else reinstall: what the
// start-up, the main window and the spreadsheet exchange show when a part they need is
// missing or broken.
inline constexpr int kMessageSystemError = 63;

// The application's message box: string 57344 as caption, the rest handed to the
// message-box seam. code is -1 for a box that is not one of the numbered messages.
int AppMessageBox(const QString& text, uint32_t style, int code = -1, const char* insert1 = nullptr,
                  const char* insert2 = nullptr);
