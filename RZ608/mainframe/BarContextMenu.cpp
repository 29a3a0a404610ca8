/*
 * Builds a context menu from the string table of the given menu resource and hands each item's
 * command to the router. Each item stores its command id as data, takes its enabled state from the
 * router, and calls the router when triggered. Only the screen-bar resource adds the two capture
 * commands. Every menu gets a size sub-menu of five checkable items with consecutive ids.
 * ShowBarContextMenu builds the menu, runs it modally and then deletes it.
 */
#include "BarContextMenu.h"

#include "CommandRouter.h"
#include "ResourceModule.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

QAction* AddCommand(QMenu* menu, uint32_t menuResource, uint32_t id, CommandRouter* router)
{
    QAction* action = menu->addAction(ResourceModule::ItemText(menuResource, id));
    action->setData(id);
    // A null router leaves the item with a default-constructed CommandUi.
    const CommandUi state = router ? router->QueryState(id) : CommandUi{};
    action->setEnabled(state.enabled);
    // If the router is destroyed before the user picks an item, the guarded pointer is null and
    // the slot does nothing. The connection's context is the menu, so the slot goes with it.
    const QPointer<CommandRouter> target(router);
    QObject::connect(action, &QAction::triggered, menu, [target, id] {
        if (target)
            target->Execute(id);
    });
    return action;
}

} // namespace

std::unique_ptr<QMenu> BuildBarContextMenu(uint32_t menuResource, uint32_t firstSizeId, int sizeIndex,
                                           CommandRouter* router, QWidget* parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    menu->setTitle(ResourceModule::ItemText(menuResource, MenuRes::PopupContext));
    if (menuResource == MenuRes::LCDContext) {
        AddCommand(menu.get(), menuResource, Cmd::CaptureScreen, router);
        AddCommand(menu.get(), menuResource, Cmd::CaptureAndCopy, router);
    }
    QMenu* sizes = menu->addMenu(ResourceModule::ItemText(menuResource, MenuRes::PopupSize));
    // Example: with firstSizeId 100 and sizeIndex 2, the ids run from 100 to 104 and the third
    // item is checked. A sizeIndex outside 0 to 4 checks none.
    for (int i = 0; i < 5; ++i) {
        QAction* action = AddCommand(sizes, menuResource, firstSizeId + uint32_t(i), router);
        action->setCheckable(true);
        action->setChecked(i == sizeIndex);
    }
    return menu;
}

void ShowBarContextMenu(uint32_t menuResource, uint32_t firstSizeId, int sizeIndex, CommandRouter* router,
                        QWidget* parent, const QPoint& globalPos)
{
    // The parent may go while the menu runs (the window closes); the menu goes with it.
    const QPointer<QMenu> menu =
        BuildBarContextMenu(menuResource, firstSizeId, sizeIndex, router, parent).release();
    menu->exec(globalPos);
    // If the parent took the menu down during exec, the guarded pointer is null here and the
    // delete does nothing.
    delete menu.data();
}
