/*
 * Reads the paste choice and the formula language from the settings when the page opens, and
 * writes them straight back in OnOK. The language list is filled from the language manager's map,
 * whose ascending order is the list's order, so a list row is also the map position OnOK looks up.
 */
#include "OptionPageCopyAndPaste.h"

#include "messages/CpxMessageBox.h"
#include "dataexchange/LangManager.h"
#include "settings/RZ608_Params.h"
#include "ResourceModule.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <iterator>

namespace {
constexpr int kPasteChoices = 2; // formulas, values
// The page's two labels take the first unnamed items, so they carry no control id.
constexpr uint32_t kLabelPasteSpecial = kFirstUnnamedLabel;
constexpr uint32_t kLabelLanguage = kFirstUnnamedLabel + 1;
constexpr int kGlyphPointSize = 14;
} // namespace

COptionPageCopyAndPaste::COptionPageCopyAndPaste(CRZ608_Params* params, QWidget* parent)
    : COptionPage(kDialogId, params, parent), m_pPasteSpecial(MakeList(IDC_PASTE_SPECIAL, kPasteChoices)),
      m_pLanguage(MakeList(IDC_LANGUAGE, 0)), m_font(QStringLiteral("DZW03"), kGlyphPointSize)
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeLabel(kLabelPasteSpecial), 0, 0);
    layout->addWidget(m_pPasteSpecial, 0, 1);
    layout->addWidget(MakeLabel(kLabelLanguage), 1, 0);
    layout->addWidget(m_pLanguage, 1, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
}

COptionPageCopyAndPaste::~COptionPageCopyAndPaste() = default;

void COptionPageCopyAndPaste::OnInitDialog()
{
    // Without settings the list shows index 0.
    const int pasteSpecial = m_pParams ? m_pParams->m_SaveParams.m_nPasteSpecial : 0;
    m_pPasteSpecial->setCurrentIndex(pasteSpecial >= 0 && pasteSpecial < kPasteChoices ? pasteSpecial : -1);

    m_pLanguage->setFont(m_font);
    // A failing call shows a system error but the list is still filled from whatever the map
    // holds.
    if (LangManager::GetInstance()->GetLanguageList(m_languages) != 0)
        CpxMessageBox::ShowMessage(kMessageSystemError);
    const int setting = m_pParams ? m_pParams->m_SaveParams.m_nExpressionConversionLanguage : 0;
    const int current = LangManager::EffectiveLanguage(setting);
    int selection = -1;
    for (const auto& [id, fontCode] : m_languages) {
        if (id == current)
            selection = m_pLanguage->count();
        // Only the low byte of the font code is used as the glyph: 0x141 shows U+0041.
        m_pLanguage->addItem(QString(QChar(char16_t(fontCode & 0xFF))));
    }
    // A language missing from the list shows an error and leaves nothing selected.
    if (selection < 0)
        CpxMessageBox::ShowMessage(kMessageSystemError);
    m_pLanguage->setCurrentIndex(selection);
}

void COptionPageCopyAndPaste::OnOK()
{
    if (!m_pParams)
        return;
    CRZ608_SaveParams& saved = m_pParams->m_SaveParams;
    // -1 keeps the stored choice.
    if (m_pPasteSpecial->currentIndex() >= 0)
        saved.m_nPasteSpecial = m_pPasteSpecial->currentIndex();
    const int selection = m_pLanguage->currentIndex();
    if (selection >= 0 && selection < int(m_languages.size()))
        saved.m_nExpressionConversionLanguage = std::next(m_languages.begin(), selection)->first;
}
