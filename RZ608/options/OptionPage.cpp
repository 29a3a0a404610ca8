/*
 * Base of the option pages: the texts come from the page's dialog resource, Activate runs the
 * page's OnInitDialog once, and helpers build labels and drop-down lists whose control ids also
 * serve as object names.
 */
#include "OptionPage.h"

#include "ControlId.h"
#include "ResourceModule.h"

#include <QComboBox>
#include <QLabel>

void COptionPage::SetId(QWidget* control, int id)
{
    SetControlId(control, id);
    control->setObjectName(QString::number(id));
}

COptionPage::COptionPage(uint32_t dialogId, CRZ608_Params* params, QWidget* parent)
    : QWidget(parent), m_pParams(params), m_nDialogId(dialogId)
{
    // Page 129, for example, is named "Dialog129".
    setObjectName(QStringLiteral("Dialog%1").arg(dialogId));
}

COptionPage::~COptionPage() = default;

QString COptionPage::Caption() const
{
    return Text(0);
}

void COptionPage::Activate()
{
    if (m_bActivated)
        return;
    // Set before OnInitDialog runs, so the page counts as opened for accept.
    m_bActivated = true;
    OnInitDialog();
}

QString COptionPage::Text(uint32_t item) const
{
    return ResourceModule::ItemText(DialogResource(m_nDialogId), item);
}

QLabel* COptionPage::MakeLabel(uint32_t item)
{
    auto* label = new QLabel(Text(item), this);
    label->setTextFormat(Qt::PlainText);
    // Labels at or above kFirstUnnamedLabel get neither a control id nor an object name.
    if (item < kFirstUnnamedLabel)
        SetId(label, int(item));
    return label;
}

QComboBox* COptionPage::MakeList(int controlId, int count)
{
    auto* list = new QComboBox(this);
    SetId(list, controlId);
    for (int index = 0; index < count; ++index)
        list->addItem(Text(ListItemId(uint32_t(controlId), uint32_t(index))));
    // Nothing is selected until the page's OnInitDialog chooses an entry.
    list->setCurrentIndex(-1);
    return list;
}
