/*
 * Routes command ids through a chain of CommandTarget objects and mirrors their state onto one
 * QAction per id. Every query, execution and update pass fetches the chain afresh and drops its
 * null entries. StateFor starts from the action's current checked state and text, sets enabled
 * when any target has a handler, then lets the first target with an update handler adjust the
 * result. Execute checks that state, runs the first target that handles the command, then queues
 * one UpdateAll; attached menus refresh every action just before they show.
 */
#include "CommandRouter.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <algorithm>

CommandRouter::CommandRouter(QObject* parent) : QObject(parent)
{
}

CommandRouter::~CommandRouter() = default;

QAction* CommandRouter::Action(uint32_t id)
{
    if (QAction* existing = FindAction(id))
        return existing;
    // The action is parented to the router, so it is deleted with it; m_actions holds only raw
    // pointers to it.
    auto* action = new QAction(this);
    action->setData(id);
    // Triggering goes through Execute, so the enabled check is made again even when the action's
    // own enabled flag is out of date.
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_actions.emplace(id, action);
    return action;
}

QAction* CommandRouter::FindAction(uint32_t id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

std::vector<CommandTarget*> CommandRouter::Route() const
{
    std::vector<CommandTarget*> route = m_route ? m_route() : std::vector<CommandTarget*>{};
    route.erase(std::remove(route.begin(), route.end(), nullptr), route.end());
    return route;
}

CommandUi CommandRouter::StateFor(uint32_t id, const std::vector<CommandTarget*>& route, CommandUi ui)
{
    // Enabled is worked out before any update handler runs, so a handler sees it and may override
    // it.
    ui.enabled = std::any_of(route.begin(), route.end(),
                             [id](const CommandTarget* target) { return target->HasCommandHandler(id); });
    for (CommandTarget* target : route) {
        if (target->OnUpdateCommand(id, ui))
            break;
    }
    return ui;
}

CommandUi CommandRouter::ShownState(uint32_t id) const
{
    const QAction* action = FindAction(id);
    // Enabled stays false here because StateFor always overwrites it; an id with no action starts
    // from an empty state.
    return action ? CommandUi{false, action->isChecked(), action->text()} : CommandUi{};
}

CommandUi CommandRouter::QueryState(uint32_t id) const
{
    return StateFor(id, Route(), ShownState(id));
}

bool CommandRouter::Execute(uint32_t id)
{
    const std::vector<CommandTarget*> route = Route();
    if (!StateFor(id, route, ShownState(id)).enabled)
        return false;
    // A command may close the window that owns the router (Exit, Close).
    const QPointer<CommandRouter> alive(this);
    bool handled = false;
    // Stops at the handler: it may change the active view and so end the later targets.
    for (CommandTarget* target : route) {
        if (target->OnCommand(id)) {
            handled = true;
            break;
        }
    }
    if (alive)
        ScheduleUpdate();
    return handled;
}

void CommandRouter::PostCommand(uint32_t id)
{
    // The call is queued to the router's thread, so Execute's enabled check uses the state at the
    // moment of delivery.
    QMetaObject::invokeMethod(
        this, [this, id] { Execute(id); }, Qt::QueuedConnection);
}

void CommandRouter::Apply(QAction* action, uint32_t id, const std::vector<CommandTarget*>& route)
{
    const CommandUi ui = StateFor(id, route, ShownState(id));
    action->setEnabled(ui.enabled);
    // An unchecked action must first be made checkable, because setChecked has no effect on one
    // that is not. This only ever turns checkability on.
    if (ui.checked && !action->isCheckable())
        action->setCheckable(true);
    action->setChecked(ui.checked);
    if (ui.text != action->text())
        action->setText(ui.text);
}

void CommandRouter::UpdateCommand(uint32_t id)
{
    if (QAction* action = FindAction(id))
        Apply(action, id, Route());
}

void CommandRouter::UpdateAll()
{
    // The flag is cleared before the pass, so a request made during the pass queues a new one
    // rather than being lost.
    m_updateQueued.store(false);
    const std::vector<CommandTarget*> route = Route();
    for (const auto& [id, action] : m_actions)
        Apply(action, id, route);
    emit updatePassDone();
}

void CommandRouter::ScheduleUpdate()
{
    // exchange returns the earlier value, so only the first request since the last pass queues a
    // call.
    if (m_updateQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { UpdateAll(); }, Qt::QueuedConnection);
}

void CommandRouter::AttachMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, &CommandRouter::UpdateAll);
}
