/*
 * Builds the model dialog's controls once, measures their texts with the dialog font and hands
 * those measures to LayoutCalcModelDlg, whose rectangles then place every control. Radio buttons
 * follow the model list's order, and a click maps its control id back to a list index in
 * m_nSelected. Preselection picks a starting index, accept copies that list entry into the public
 * result fields that Result returns, and reject does nothing in the first-run mode. The texts come
 * from the resources of dialog IDD_CALCMODEL and from strings 151 and 152.
 */
#include "models/CalcModelDlg.h"

#include "ControlId.h"
#include "IniFile.h"
#include "ResourceModule.h"
#include "UserLocale.h"
#include "WinTypes.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The dialog template: client size and the controls' first sizes before the layout.
constexpr int kTemplateWidth = 320;
constexpr int kTemplateHeight = 160;
constexpr int kTemplateTextWidth = 280;
constexpr int kTemplateButtonWidth = 90;
constexpr int kTemplateButtonHeight = 26;

// Item 0 is the dialog's title; other items are looked up by their control ids.
QString DialogText(int item)
{
    return ResourceModule::ItemText(DialogResource(IDD_CALCMODEL), uint32_t(item));
}

} // namespace

CCalcModelDlg::CCalcModelDlg(const std::vector<CalcModelEntry>& list, const QString& listPath, int mode,
                             const QString& currentModel, CRZ608_Params* params, QWidget* parent)
    : QDialog(parent), m_strName(currentModel), m_pSelect(new QLabel(this)), m_pText(new QLabel(this)),
      m_pOk(new QPushButton(this)), m_pCancel(new QPushButton(this)), m_list(list), m_strListPath(listPath),
      m_nMode(mode), m_pParams(params)
{
}

CCalcModelDlg::~CCalcModelDlg() = default;

int CCalcModelDlg::DoModal()
{
    OnInitDialog();
    // done(IDOK) in accept is the only way exec returns IDOK, so every other ending, closing
    // included, comes back as IDCANCEL.
    return exec() == IDOK ? IDOK : IDCANCEL;
}

void CCalcModelDlg::OnInitDialog()
{
    // Lets tests call OnInitDialog before DoModal without every control and radio button being
    // created a second time.
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    const bool asking = m_nMode == ModeFirstRun || m_nMode == ModeUpgrade;

    setWindowTitle(DialogText(0));
    if (asking) // no close button: the choice has to be made
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetControlId(m_pSelect, IDC_CALCMODEL_SELECT);
    SetControlId(m_pText, IDC_CALCMODEL_TEXT);
    SetControlId(m_pOk, IDOK);
    SetControlId(m_pCancel, IDCANCEL);
    m_pSelect->setText(DialogText(IDC_CALCMODEL_SELECT));
    m_pText->setWordWrap(true);
    // In the asking modes string 151 replaces item 20010's text and OK keeps its dialog text; in
    // mode 0 OK shows string 152 instead.
    m_pText->setText(asking ? ResourceModule::LoadString(IDS_CALCMODEL_LAUNCH)
                            : DialogText(IDC_CALCMODEL_TEXT));
    m_pOk->setText(asking ? DialogText(IDOK) : ResourceModule::LoadString(IDS_CALCMODEL_SAVE_EXIT));
    m_pCancel->setText(DialogText(IDCANCEL));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &CCalcModelDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CCalcModelDlg::reject);

    const QFontMetrics metrics(font());
    CalcModelDlgMetrics m;
    m.mode = m_nMode;
    m.dialog = QSize(kTemplateWidth, kTemplateHeight);
    m.textHeight = metrics.height();
    // Each measured text gets at least the template width: a label measuring 310 pixels keeps 310,
    // one measuring 200 gets 280.
    m.label = QSize(std::max(kTemplateTextWidth, metrics.horizontalAdvance(m_pSelect->text())), m.textHeight);
    // Measured from item 20010 even in the asking modes; the layout then sizes the text from
    // launchTextWidth instead.
    m.text = QSize(std::max(kTemplateTextWidth, metrics.horizontalAdvance(DialogText(IDC_CALCMODEL_TEXT))),
                   m.textHeight);
    const auto buttonSize = [](QPushButton* button) {
        return QSize(std::max(kTemplateButtonWidth, button->sizeHint().width()),
                     std::max(kTemplateButtonHeight, button->sizeHint().height()));
    };
    // In mode 0 OK starts at the template's 90 pixels and the layout widens it to fit string 152.
    m.ok = asking ? buttonSize(m_pOk) : QSize(kTemplateButtonWidth, buttonSize(m_pOk).height());
    m.cancel = buttonSize(m_pCancel);
    m.launchTextWidth = metrics.horizontalAdvance(ResourceModule::LoadString(IDS_CALCMODEL_LAUNCH));
    m.saveExitTextWidth = metrics.horizontalAdvance(ResourceModule::LoadString(IDS_CALCMODEL_SAVE_EXIT));

    for (size_t i = 0; i < m_list.size(); ++i) {
        auto* radio = new QRadioButton(m_list[i].strName, this);
        // The third model gets id 2003; capturing the id lets the click slot turn it back into an
        // index.
        const int id = IDC_CALCMODEL_FIRST + int(i);
        SetControlId(radio, id);
        connect(radio, &QRadioButton::clicked, this, [this, id] { OnModelClicked(id); });
        m_radios.push_back(radio);
        m.nameWidths.push_back(metrics.horizontalAdvance(m_list[i].strName));
    }

    const CalcModelDlgLayout layout = LayoutCalcModelDlg(m);
    m_pSelect->setGeometry(layout.label);
    m_pText->setGeometry(layout.text);
    // The layout gives one rectangle per name width, and both lists were filled from the same
    // model list, so the counts match.
    for (size_t i = 0; i < m_radios.size(); ++i)
        m_radios[i]->setGeometry(layout.radios[i]);
    m_pOk->setGeometry(layout.ok);
    m_pCancel->setGeometry(layout.cancel);
    m_pCancel->setVisible(layout.cancelVisible);
    setFixedSize(layout.dialog);

    // Runs after the radio buttons exist, since it checks and focuses one of them.
    Preselect();
}

int CCalcModelDlg::PreselectedIndex() const
{
    if (m_nMode == ModeFirstRun) {
        // The first model meant for the user's language.
        const int language = UserDefaultLangId() & 0xFF;
        IniFile ini;
        // An unreadable model list falls back to the first model, as does a language no section
        // names.
        if (!ini.Load(m_strListPath))
            return 0;
        for (size_t i = 0; i < m_list.size(); ++i) {
            if (ini.GetInt(m_list[i].strName, QStringLiteral("PCLang"), 0) == language)
                return int(i);
        }
        return 0;
    }
    // Every other mode keeps the current model, matched by exact name; an unknown name gives the
    // first model.
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (m_list[i].strName == m_strName)
            return int(i);
    }
    return 0;
}

void CCalcModelDlg::Preselect()
{
    // With no models nothing is checked and m_nSelected stays 0, which accept then finds out of
    // range.
    if (m_radios.empty())
        return;
    m_nSelected = PreselectedIndex();
    // PreselectedIndex only returns indexes below the list size, which is also the number of radio
    // buttons.
    m_radios[size_t(m_nSelected)]->setChecked(true);
    m_radios[size_t(m_nSelected)]->setFocus();
}

QRadioButton* CCalcModelDlg::RadioButton(int index) const
{
    // Any index outside the buttons gives null.
    return index >= 0 && size_t(index) < m_radios.size() ? m_radios[size_t(index)] : nullptr;
}

void CCalcModelDlg::OnModelClicked(int id)
{
    if (id >= IDC_CALCMODEL_FIRST && id <= IDC_CALCMODEL_LAST)
        m_nSelected = id - IDC_CALCMODEL_FIRST;
}

CalcModelEntry CCalcModelDlg::Result() const
{
    CalcModelEntry entry;
    // Before OK only the name holds a value, the current model's; the path and plug-in name are
    // empty and the numbers 0.
    entry.strName = m_strName;
    entry.strPath = m_strPath;
    entry.nABSMark = m_byABSMark;
    entry.strDllName = m_strDllName;
    entry.nUserROM = m_nUserROM;
    return entry;
}

void CCalcModelDlg::accept()
{
    // An empty list leaves the result as it was, yet the dialog still ends with IDOK.
    if (m_nSelected >= 0 && size_t(m_nSelected) < m_list.size()) {
        const CalcModelEntry& entry = m_list[size_t(m_nSelected)];
        m_strName = entry.strName;
        m_strPath = entry.strPath;
        // Only the low byte of the list's mark is kept: 0x1FF becomes 0xFF.
        m_byABSMark = uint8_t(entry.nABSMark & 0xFF);
        m_strDllName = entry.strDllName;
        m_nUserROM = entry.nUserROM;
    }
    done(IDOK);
}

void CCalcModelDlg::reject()
{
    // Upgrade mode still cancels; only the first run must end with OK.
    if (m_nMode == ModeFirstRun)
        return;
    done(IDCANCEL);
}
