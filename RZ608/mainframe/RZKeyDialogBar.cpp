/*
 * Reports each size change to the main window as the bar's size index, and opens the key-pad size
 * menu on a right-click in the content. Every other content event goes to the base bar.
 */
#include "RZKeyDialogBar.h"

#include "AppMainWindow.h"
#include "AppMessage.h"
#include "BarContextMenu.h"
#include "CommandRouter.h"
#include "RZMessages.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"

#include <QContextMenuEvent>

CRZKeyDialogBar::CRZKeyDialogBar(QWidget* parent) : CRZDialogBar(parent)
{
    setObjectName(QStringLiteral("KeyBar"));
    setWindowTitle(ResourceModule::LoadString(ShellStringId::KeyBarTitle));
}

CRZKeyDialogBar::~CRZKeyDialogBar() = default;

void CRZKeyDialogBar::OnSize()
{
    CRZDialogBar::OnSize();
    // The index is read after the base class has handled the resize, and then sent with an LPARAM
    // of 0.
    SendAppMessage(AppMainWindow(), WM_APP_KEY_BAR_SIZE, WPARAM(GetSizeIndex()), 0);
    m_bFixedSize = true;
}

bool CRZKeyDialogBar::OnContentEvent(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        ShowBarContextMenu(MenuRes::KeyContext, Cmd::KeySizeFirst, GetSizeIndex(), m_router, this,
                           menuEvent->globalPos());
        // Returning true consumes the right-click, so the base bar never handles it as well.
        return true;
    }
    return CRZDialogBar::OnContentEvent(event);
}
