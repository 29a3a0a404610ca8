/*
 * Copies the capture settings into members when built, shows them in OnInitDialog and reads the
 * controls back in OnOK. The destructor writes to the settings only when OnOK ran, so Cancel, or a
 * page never shown, changes nothing.
 */
#include "OptionPageBitmap.h"

#include "ControlId.h"
#include "settings/RZ608_Params.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {
constexpr int kSizes = 3; // Small, Normal, x3
} // namespace

COptionPageBitmap::COptionPageBitmap(CRZ608_Params* params, QWidget* parent)
    : COptionPage(kDialogId, params, parent), m_pOutsideLine(new QCheckBox(Text(IDC_OUTSIDE_LINE), this)),
      m_pSize(MakeList(IDC_SIZE, kSizes))
{
    SetId(m_pOutsideLine, IDC_OUTSIDE_LINE);
    if (m_pParams) {
        const CRZ608_SaveParams& saved = m_pParams->m_SaveParams;
        m_nCaptureLCDOutsideLine = saved.m_nCaptureLCDOutsideLine;
        // The stored size counts from 1: size 1 is index 0, and a stored 4 gives index 3, which
        // the list does not offer.
        m_nSizeIndex = saved.m_nCaptureLCDBitmapSize - 1;
    }
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pOutsideLine, 0, 0, 1, 2);
    layout->addWidget(MakeLabel(IDC_SIZE_LABEL), 1, 0);
    // The list right beside its label.
    layout->addWidget(m_pSize, 1, 1, Qt::AlignLeft);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
}

COptionPageBitmap::~COptionPageBitmap()
{
    // Without OK or without settings nothing is written.
    if (!m_bOK || !m_pParams)
        return;
    CRZ608_SaveParams& saved = m_pParams->m_SaveParams;
    saved.m_nCaptureLCDOutsideLine = m_nCaptureLCDOutsideLine;
    // A stored size the list does not offer (4 to 10) shows no entry and is kept.
    if (m_nSizeIndex >= 0 && m_nSizeIndex < kSizes)
        saved.m_nCaptureLCDBitmapSize = m_nSizeIndex + 1;
}

void COptionPageBitmap::OnInitDialog()
{
    m_pOutsideLine->setChecked(m_nCaptureLCDOutsideLine != 0);
    // -1 leaves the list with no entry shown.
    m_pSize->setCurrentIndex(m_nSizeIndex >= 0 && m_nSizeIndex < kSizes ? m_nSizeIndex : -1);
}

void COptionPageBitmap::OnOK()
{
    m_bOK = true;
    m_nCaptureLCDOutsideLine = m_pOutsideLine->isChecked() ? 1 : 0;
    // -1 when no entry is chosen; the destructor then keeps the stored size.
    m_nSizeIndex = m_pSize->currentIndex();
}
