/*
 * Makes the update offer's widgets in the constructor, all parented to the dialog, and fills in
 * their texts and lays them out only in OnInitDialog, which DoModal calls before running the
 * dialog. The texts come from the resource module. The link shows string 106 formatted with the
 * host and opens the page address. accept records the check box's state before the dialog closes.
 */
#include "AutoUpdateDlg.h"

#include "ControlId.h"
#include "messages/CpxMessageBox.h"
#include "DialogRunner.h"
#include "ResourceModule.h"
#include "settings/SettingsFile.h"
#include "about/UrlLinkedStaticText.h"
#include "WinTypes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t IDS_AUTOUPDATE_CAPTION = 101;
constexpr uint32_t IDS_AUTOUPDATE_AVAILABLE = 103;
constexpr uint32_t IDS_AUTOUPDATE_ACCESS = 104;
constexpr uint32_t IDS_AUTOUPDATE_CLICK = 105;
constexpr uint32_t IDS_AUTOUPDATE_LINK = 106;
constexpr uint32_t IDS_AUTOUPDATE_OK = 107;
constexpr uint32_t IDS_AUTOUPDATE_DISABLE = 162;
// The link's colour: blue.
constexpr COLORREF kLinkColour = 0xFF0000;

// Controls are known by their ids, as numbers and as object names.
void Identify(QWidget* widget, int id)
{
    // Each control gets its id both as a control id and as an object name, so it can be found by
    // either.
    SetControlId(widget, id);
    widget->setObjectName(QString::number(id));
}

} // namespace

// Every child is parented to the dialog, so Qt deletes them with it; the raw pointers are never
// deleted here.
CAutoUpdateDlg::CAutoUpdateDlg(const QString& pageAddress, const QString& host, QWidget* parent)
    : QDialog(parent), m_wndLink(new CUrlLinkedStaticText(kLinkColour, {}, {}, this)),
      m_pDisable(new QCheckBox(this)), m_strPageAddress(pageAddress), m_strHost(host),
      m_pAvailable(new QLabel(this)), m_pAccess(new QLabel(this)), m_pClick(new QLabel(this)),
      m_pOk(new QPushButton(this))
{
}

CAutoUpdateDlg::~CAutoUpdateDlg() = default;

int CAutoUpdateDlg::DoModal()
{
    OnInitDialog();
    // Any result other than IDOK is reported as IDCANCEL, so callers see only these two values.
    return RunDialog(*this) == IDOK ? IDOK : IDCANCEL;
}

void CAutoUpdateDlg::OnInitDialog()
{
    // The guard keeps a second DoModal from adding a second layout and connecting OK twice.
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    setObjectName(QString::number(IDD_AUTOUPDATE));
    setWindowTitle(LoadResourceText(IDS_AUTOUPDATE_CAPTION));
    Identify(m_pAvailable, IDC_AUTOUPDATE_AVAILABLE);
    Identify(m_pAccess, IDC_AUTOUPDATE_ACCESS);
    Identify(m_pClick, IDC_AUTOUPDATE_CLICK);
    Identify(m_wndLink, IDC_AUTOUPDATE_LINK);
    Identify(m_pDisable, IDC_AUTOUPDATE_DISABLE);
    Identify(m_pOk, IDOK);
    m_pAvailable->setText(LoadResourceText(IDS_AUTOUPDATE_AVAILABLE));
    m_pAccess->setText(LoadResourceText(IDS_AUTOUPDATE_ACCESS));
    m_pClick->setText(LoadResourceText(IDS_AUTOUPDATE_CLICK));
    m_pDisable->setText(LoadResourceText(IDS_AUTOUPDATE_DISABLE));
    m_pOk->setText(LoadResourceText(IDS_AUTOUPDATE_OK));
    // Plain text, so that a resource text is never interpreted as rich-text markup.
    for (QLabel* label : {m_pAvailable, m_pAccess, m_pClick})
        label->setTextFormat(Qt::PlainText);

    // The update page's address as the link's text; without a host there is none.
    if (!m_strHost.isEmpty()) {
        // Loaded with ResourceModule::LoadString directly, not LoadResourceText, so no length cap
        // applies. The host is passed to the formatter as UTF-8.
        m_strLinkText = CpxMessageBox::FormatText(ResourceModule::LoadString(IDS_AUTOUPDATE_LINK), 1,
                                                  m_strHost.toUtf8().constData(), nullptr);
    }
    // The address is set even when the display text is empty.
    m_wndLink->SetDisplayText(m_strLinkText);
    m_wndLink->SetAddress(m_strPageAddress);

    m_pOk->setDefault(true);
    // Only OK goes through accept. Escape and the close box reject, which leaves m_nNotification
    // as it was.
    connect(m_pOk, &QPushButton::clicked, this, &CAutoUpdateDlg::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pAvailable);
    auto* access = new QHBoxLayout;
    // No spacing, so the two access texts read as one line.
    access->setSpacing(0);
    access->addWidget(m_pAccess);
    access->addWidget(m_pClick);
    access->addStretch();
    layout->addLayout(access);
    layout->addWidget(m_wndLink);
    layout->addSpacing(8);
    layout->addWidget(m_pDisable);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CAutoUpdateDlg::accept()
{
    // Checked gives 0 (notifications off), unchecked gives 1. The value is set before
    // QDialog::accept ends the run, so it is ready when DoModal returns.
    m_nNotification = m_pDisable->isChecked() ? 0 : 1;
    QDialog::accept();
}
