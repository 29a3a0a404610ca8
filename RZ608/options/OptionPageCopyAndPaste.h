#pragma once

// The spreadsheet page: whether cells are pasted as formulas or as values, and the
// spreadsheet language whose function names formulas are converted with. Each language
// shows as its key-top glyph of the calculator face DZW03; the setting 0 (none chosen,
// none installed) shows English, as copy and paste take it. Writes back in its OK.
#include "OptionPage.h"

#include <QFont>
#include <map>

class QComboBox;

class COptionPageCopyAndPaste : public COptionPage {
    Q_OBJECT
public:
    static constexpr uint32_t kDialogId = 138;
    static constexpr int IDC_PASTE_SPECIAL = 20002;
    static constexpr int IDC_LANGUAGE = 20007;

    explicit COptionPageCopyAndPaste(CRZ608_Params* params, QWidget* parent = nullptr);
    ~COptionPageCopyAndPaste() override;

    void OnInitDialog() override;
    void OnOK() override;

    // Language id to font code, ascending ids, as the list shows them.
    const std::map<int, int>& Languages() const { return m_languages; }

private:
    QComboBox* m_pPasteSpecial;
    QComboBox* m_pLanguage;
    QFont m_font;
    std::map<int, int> m_languages;
};
