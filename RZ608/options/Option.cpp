/*
 * Holds the three option pages as tabs and opens each page only when it is first seen, either as
 * the dialog is shown or when the user changes tabs. OK lets only the opened pages write back
 * before closing. The destructor deletes the pages explicitly, since the screen-capture page
 * writes its settings in its own destructor.
 */
#include "Option.h"

#include "OptionPageBitmap.h"
#include "OptionPageCopyAndPaste.h"
#include "OptionPageKeylog.h"
#include "ResourceModule.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

COption::COption(CRZ608_Params* params, QWidget* parent)
    : QDialog(parent), m_pTabs(new QTabWidget(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("OptionSheet"));
    setWindowTitle(ResourceModule::LoadString(kCaptionStringId));
    // This order fixes the tab indexes: 0 screen capture, 1 key log, 2 spreadsheet.
    m_pages = {new COptionPageBitmap(params), new COptionPageKeylog(params),
               new COptionPageCopyAndPaste(params)};
    for (COptionPage* page : m_pages)
        m_pTabs->addTab(page, page->Caption());
    // Connected after the tabs are added, so adding the first tab opens no page.
    connect(m_pTabs, &QTabWidget::currentChanged, this, &COption::OnPageChanged);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &COption::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &COption::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(m_pButtons);
}

COption::~COption()
{
    // The pages go before the sheet's own parts: the capture and key-log pages write
    // back as they go.
    for (COptionPage*& page : m_pages) {
        delete page;
        // Nulled so that Page and accept skip the deleted pages.
        page = nullptr;
    }
}

COptionPage* COption::Page(int index) const
{
    return index >= 0 && index < PageCount() ? m_pages[size_t(index)] : nullptr;
}

void COption::SetActivePage(int index)
{
    if (!Page(index))
        return;
    m_pTabs->setCurrentIndex(index);
    // A hidden dialog ignores tab changes in OnPageChanged, so the page is opened here; Activate
    // does nothing the second time.
    Page(index)->Activate();
}

void COption::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The page current when the dialog appears raises no tab change, so it is opened here.
    if (COptionPage* page = Page(m_pTabs->currentIndex()))
        page->Activate();
}

void COption::OnPageChanged(int index)
{
    // A page is opened when the user gets to see it.
    if (isVisible())
        if (COptionPage* page = Page(index))
            page->Activate();
}

void COption::accept()
{
    for (COptionPage* page : m_pages) {
        if (page && page->IsActivated())
            page->OnOK();
    }
    // Pages never shown run no OnOK and so leave their settings as they were.
    QDialog::accept();
}
