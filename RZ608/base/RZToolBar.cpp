/*
 * A movable, floatable QToolBar whose object name and control id both come from one id, filled
 * with buttons from the actions of a CommandRouter.
 */
#include "base/RZToolBar.h"

#include "CommandRouter.h"
#include "ControlId.h"
#include "base/ShellTexts.h"
#include "base/ToolBarImages.h"

#include <QAction>

CRZToolBar::CRZToolBar(uint32_t controlId, const QString& title, QWidget* parent)
    : QToolBar(title, parent), m_controlId(controlId)
{
    setObjectName(QStringLiteral("ToolBar%1").arg(controlId));
    SetControlId(this, int(controlId));
    setMovable(true);
    setFloatable(true);
    setIconSize(QSize(16, 15));
}

CRZToolBar::~CRZToolBar() = default;

void CRZToolBar::SetBarId(uint32_t controlId)
{
    // The constructor's naming is repeated here, so the object name, the stored id and the control
    // id stay in step.
    m_controlId = controlId;
    setObjectName(QStringLiteral("ToolBar%1").arg(controlId));
    SetControlId(this, int(controlId));
}

void CRZToolBar::AddCommandButton(CommandRouter& router, uint32_t commandId)
{
    QAction* action = router.Action(commandId);
    // An icon that is already set is kept, and only an action without one gets the bar image.
    if (action->icon().isNull())
        action->setIcon(ToolBarImage(commandId));
    // Unless a tip was set, Qt shows the menu text (without its access key) as the tip.
    if (action->toolTip().isEmpty() || action->toolTip() == action->text() ||
        action->toolTip() == action->iconText())
        action->setToolTip(CommandTip(commandId));
    // The router's action is added as it is, so its icon and tip changes show wherever else that
    // action appears.
    addAction(action);
}
