#include "about/AboutDlg.h"

#include "ControlId.h"
#include "Encodings.h"
#include "RZDevice.h"
#include "ResourceModule.h"
#include "messages/EnglishTexts.h"
#include "settings/RZ608_Params.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>
#include <array>

namespace {

constexpr COLORREF kLinkColor = 0xFF0000;
constexpr int kIconSize = 32;

QString DialogText(uint32_t item)
{
    return ResourceModule::ItemText(DialogResource(IDD_ABOUTBOX), item);
}

QLabel* MakeLabel(QWidget* parent, int id)
{
    auto* label = new QLabel(parent);
    SetControlId(label, id);
    label->setObjectName(QString::number(id));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(CRZDevice* device, QWidget* parent)
    : QDialog(parent), m_ctrlVersion(MakeLabel(this, IDC_ABOUT_VERSION)),
      m_ctrl1003(MakeLabel(this, IDC_ABOUT_VISIT)), m_ctrlTitle(MakeLabel(this, IDC_ABOUT_TITLE)),
      m_ctrlLink(new CUrlLinkedStaticText(kLinkColor, {}, {}, this)),
      m_ctrl20003(MakeLabel(this, IDC_ABOUT_NOTICE)), m_ctrl20005(MakeLabel(this, IDC_ABOUT_EMPTY)),
      m_ctrl20004(MakeLabel(this, IDC_ABOUT_JPEG)), m_ctrlOSVersion(MakeLabel(this, IDC_ABOUT_OSVERSION)),
      m_ctrlIcon(MakeLabel(this, IDC_ABOUT_ICON)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok, this)), m_pDevice(device)
{
    setObjectName(QStringLiteral("Dialog%1").arg(IDD_ABOUTBOX));
    SetControlId(m_ctrlLink, IDC_ABOUT_LINK);
    m_ctrlLink->setObjectName(QString::number(IDC_ABOUT_LINK));
    SetControlId(m_buttons, 1);
    m_buttons->setObjectName(QStringLiteral("1"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // The template's layout: the icon beside the texts, the button below.
    auto* grid = new QGridLayout;
    grid->addWidget(m_ctrlIcon, 0, 0, 3, 1, Qt::AlignTop);
    int row = 0;
    for (QWidget* widget : std::array<QWidget*, 8>{m_ctrlTitle, m_ctrlVersion, m_ctrlOSVersion, m_ctrl20003,
                                                   m_ctrl1003, m_ctrlLink, m_ctrl20004, m_ctrl20005})
        grid->addWidget(widget, row++, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_buttons);
}

CAboutDlg::~CAboutDlg() = default;

QLabel* CAboutDlg::Control(int id) const
{
    return qobject_cast<QLabel*>(FindChildByControlId(const_cast<CAboutDlg*>(this), id));
}

bool CAboutDlg::OnInitDialog()
{
    setWindowTitle(DialogText(0));
    m_ctrl1003->setText(DialogText(IDC_ABOUT_VISIT));
    m_ctrl20003->setText(DialogText(IDC_ABOUT_NOTICE));
    m_ctrl20004->setText(DialogText(IDC_ABOUT_JPEG));

    // The link.
    const QString site = ResourceModule::LoadString(IDS_SITE_URL);
    m_ctrlLink->SetAddress(site);
    m_ctrlLink->SetDisplayText(site);

    // Installation values of these folders only; the program's own stay untouched.
    CRZ608_ConstParams installed;
    installed.ReadRegistry(m_strProgramFolder);
    installed.ReadRomVersion(m_strProgramFolder, m_strModelFolder);

    // A version that the installation values do not give is no version.
    m_ctrlTitle->setText(m_pDevice ? ResourceModule::LoadString(StringId::AppTitle) : QString());
    QString version;
    if (installed.m_nMajor != -1 && installed.m_nMinor != -1)
        installed.GetVersionText(version);
    m_ctrlVersion->setText(ResourceModule::LoadString(IDS_VERSION_LABEL) + version);

    // The calculator's OS version, as the main window reads it from the engine.
    m_ctrl20005->setText(QString());
    m_ctrlOSVersion->setText(ResourceModule::LoadString(IDS_OSVERSION_LABEL) +
                             Cp1252ToUnicode(m_calcOSVersion));

    // The device's icon at a fixed size, so the layout keeps its place without one.
    if (m_pDevice)
        m_ctrlIcon->setPixmap(m_pDevice->GetMainIcon().pixmap(kIconSize, kIconSize));
    m_ctrlIcon->setFixedSize(kIconSize, kIconSize);

    // The texts decide the size, which then stays.
    layout()->activate();
    setFixedSize(sizeHint());
    return true;
}
