#pragma once

// Menu, tool-bar and accelerator commands by id, with their enabled, checked and text
// state.
//
// The router keeps one QAction per command id and asks a route provider for the chain
// of targets, in order: the active view, its document, the frame, the application.
// State: the first target with an update handler for the id decides; without one, the
// command is enabled when some target handles it, else disabled. A command runs only
// when its state says enabled, in the first target that handles it.
//
// Used on the user-interface thread, except PostCommand and ScheduleUpdate, which any
// thread may call.
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;

// The state an update handler sets. It arrives filled in: enabled when a target of the
// chain handles the command, checked and text as the command shows them now; so a
// handler that sets nothing leaves the command as the handler-less rule has it.
struct CommandUi {
    bool enabled = false;
    bool checked = false;
    QString text;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Runs the command; true when this target handled it.
    virtual bool OnCommand(uint32_t id) { return false; }
    // Sets the command's state; true when this target has an update handler for it.
    virtual bool OnUpdateCommand(uint32_t id, CommandUi& ui) { return false; }
    // Whether OnCommand would handle the id.
    virtual bool HasCommandHandler(uint32_t id) const { return false; }
};

class CommandRouter : public QObject {
    Q_OBJECT
public:
    // Targets in routing order; null entries are skipped. Asked afresh for every
    // command and every update pass, so it always reflects the active view.
    using RouteProvider = std::function<std::vector<CommandTarget*>()>;

    explicit CommandRouter(QObject* parent = nullptr);
    ~CommandRouter() override;

    void SetRouteProvider(RouteProvider provider) { m_route = std::move(provider); }

    // The command's action, made on first use and owned by the router; triggering it
    // executes the command. Menus and tool bars add these actions.
    QAction* Action(uint32_t id);
    QAction* FindAction(uint32_t id) const;

    // The command's state as the chain decides it now, without touching its action.
    CommandUi QueryState(uint32_t id) const;

    // Runs the command when its state says enabled; true when a target handled it.
    // Afterwards one update pass is scheduled.
    bool Execute(uint32_t id);
    // Queues the command; whether it runs is decided when it is delivered, by the state
    // at that moment.
    void PostCommand(uint32_t id);

    // Refreshes the state of one action, or of every action.
    void UpdateCommand(uint32_t id);
    void UpdateAll();
    // Queues one UpdateAll; requests made before it runs share it.
    void ScheduleUpdate();
    // Refreshes every action each time the menu is about to show.
    void AttachMenu(QMenu* menu);

signals:
    // Emitted at the end of every UpdateAll: tool-bar controls that are not actions (the
    // edit bar's combos, the picture bar's size list) refresh themselves on it.
    void updatePassDone();

private:
    std::vector<CommandTarget*> Route() const;
    CommandUi ShownState(uint32_t id) const;
    static CommandUi StateFor(uint32_t id, const std::vector<CommandTarget*>& route, CommandUi ui);
    void Apply(QAction* action, uint32_t id, const std::vector<CommandTarget*>& route);

    RouteProvider m_route;
    std::map<uint32_t, QAction*> m_actions;
    std::atomic<bool> m_updateQueued{false};
};
