/*
 * Tests CommandRouter, which routes a command id through the CommandTarget list its route provider
 * returns and mirrors the id's state on a QAction. Chain builds a view, document, frame and
 * application route whose targets log executed commands into one shared vector. It also counts
 * route requests, which the tests use to count update passes. The tests cover how state is chosen
 * from update and command handlers, when Execute runs, posted commands decided at delivery,
 * coalesced scheduled passes with their updatePassDone signal, menu refresh, and a command that
 * deletes its router.
 */
#include "CommandRouter.h"
#include "PumpUntil.h"

#include <QAction>
#include <QMenu>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace {

// Two distinct ids; a target reacts only to ids placed in its own sets.
constexpr uint32_t kCommand = 35049;
constexpr uint32_t kOther = 35058;

// A target with a command handler for the ids in `handles` and an update handler for
// those in `updates`; every executed command is logged with the target's name.
struct Target : CommandTarget {
    Target(const char* name, std::vector<const char*>* executed) : name(name), executed(executed) {}
    // Returning false for an id not in handles lets the router go on to the next target.
    bool OnCommand(uint32_t id) override
    {
        if (!handles.count(id))
            return false;
        executed->push_back(name);
        return true;
    }
    // Returns true only when an update function exists for the id, marking this target as the one
    // that decided the state.
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override
    {
        const auto it = updates.find(id);
        if (it == updates.end())
            return false;
        it->second(ui);
        return true;
    }
    // Mirrors handles, so a target reports a handler for exactly the ids OnCommand would run.
    bool HasCommandHandler(uint32_t id) const override { return handles.count(id) != 0; }

    const char* name;
    // Shared by all targets of one Chain, so the log shows which target ran and in what order.
    std::vector<const char*>* executed;
    std::set<uint32_t> handles;
    std::map<uint32_t, std::function<void(CommandUi&)>> updates;
};

struct Chain {
    std::vector<const char*> executed;
    Target view{"view", &executed};
    Target document{"document", &executed};
    Target frame{"frame", &executed};
    Target application{"application", &executed};
    int routeRequests = 0;
    // Declared after the targets, so it is destroyed before them and never outlives what the route
    // returns.
    CommandRouter router;

    Chain()
    {
        // The null entry checks that the router skips empty slots and still reaches the later
        // targets; each call bumps routeRequests, once per pass over the route.
        router.SetRouteProvider([this]() -> std::vector<CommandTarget*> {
            ++routeRequests;
            return {&view, nullptr, &document, &frame, &application};
        });
    }
};

// Update handlers shared by several cases.
void Enable(CommandUi& ui)
{
    ui.enabled = true;
}
void Disable(CommandUi& ui)
{
    ui.enabled = false;
}

} // namespace

TEST(CommandRouter, StateComesFromTheFirstUpdateHandlerElseFromWhetherAnyTargetHandlesTheId)
{
    struct Case {
        const char* what;
        std::function<void(Chain&)> setup;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {"nothing handles it", [](Chain&) {}, false, false},
        {"only the application handles it", [](Chain& c) { c.application.handles.insert(kCommand); }, true,
         false},
        {"the view's update handler disables what the frame handles",
         [](Chain& c) {
             c.view.updates[kCommand] = Disable;
             c.frame.handles.insert(kCommand);
         },
         false, false},
        {"the first update handler decides, later ones are not asked",
         [](Chain& c) {
             c.document.updates[kCommand] = [](CommandUi& ui) {
                 ui.enabled = true;
                 ui.checked = true;
             };
             c.frame.updates[kCommand] = [](CommandUi& ui) {
                 ui.enabled = false;
                 // Fails the test if the router keeps asking after the document's handler returned
                 // true.
                 ADD_FAILURE() << "asked after the document decided";
             };
         },
         true, true},
        {"an update handler that sets nothing, with a command handler",
         [](Chain& c) {
             // The handler returns true without touching ui, so the starting enabled value stands,
             // true here because the view has a command handler.
             c.view.updates[kCommand] = [](CommandUi&) {};
             c.view.handles.insert(kCommand);
         },
         true, false},
        {"an update handler that sets nothing, without a command handler",
         [](Chain& c) { c.application.updates[kCommand] = [](CommandUi&) {}; }, false, false},
        {"an update handler enables a command nobody handles",
         [](Chain& c) { c.frame.updates[kCommand] = Enable; }, true, false},
    };
    // Each case gets a fresh Chain so handlers set by one case never reach another.
    for (const Case& c : cases) {
        Chain chain;
        c.setup(chain);
        // The action exists before UpdateAll so the pass has something to set, and QueryState must
        // agree with it.
        QAction* action = chain.router.Action(kCommand);
        chain.router.UpdateAll();
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(action->isChecked(), c.checked) << c.what;
        EXPECT_EQ(chain.router.QueryState(kCommand).enabled, c.enabled) << c.what;
    }
}

TEST(CommandRouter, UpdateHandlersSetCheckAndTextAndSeeTheShownState)
{
    Chain chain;
    bool insertMode = true;
    // An update handler may set the action's text; the second pass must pick up the changed mode.
    chain.frame.updates[59140] = [&](CommandUi& ui) {
        ui.enabled = true;
        ui.text = insertMode ? "INS" : "OVR";
    };
    bool seenChecked = false;
    chain.frame.updates[kOther] = [&](CommandUi& ui) {
        // ui.checked arrives holding the action's current check state, so flipping it toggles each
        // pass: the first pass sees false and sets true, the second sees true and sets false.
        seenChecked = ui.checked;
        ui.enabled = true;
        ui.checked = !ui.checked;
    };
    QAction* pane = chain.router.Action(59140);
    QAction* toggle = chain.router.Action(kOther);
    chain.router.UpdateAll();
    EXPECT_EQ(pane->text(), "INS");
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(seenChecked);
    insertMode = false;
    chain.router.UpdateAll();
    EXPECT_EQ(pane->text(), "OVR");
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(seenChecked);
}

TEST(CommandRouter, ExecuteRunsOnlyWhenEnabledAndOnlyInTheFirstHandlingTarget)
{
    Chain chain;
    chain.document.handles.insert(kCommand);
    chain.application.handles.insert(kCommand);
    // The document is the first target that handles the id, so the application's handler never
    // runs.
    EXPECT_TRUE(chain.router.Execute(kCommand));
    EXPECT_EQ(chain.executed, std::vector<const char*>{"document"});

    chain.view.updates[kCommand] = Disable;
    // A disabled state blocks Execute although the document still handles the id, an id nobody
    // handles fails too, and nothing new is logged.
    EXPECT_FALSE(chain.router.Execute(kCommand));
    EXPECT_FALSE(chain.router.Execute(kOther));
    EXPECT_EQ(chain.executed.size(), 1u);
}

TEST(CommandRouter, APostedCommandIsDecidedWhenItIsDelivered)
{
    Chain chain;
    chain.frame.handles.insert(kCommand);
    bool enabled = false;
    chain.frame.updates[kCommand] = [&](CommandUi& ui) { ui.enabled = enabled; };

    chain.router.PostCommand(kCommand); // posted while disabled ...
    enabled = true;                     // ... and enabled before delivery: runs
    // Delivering the router's posted events runs the command only if it is enabled at that moment.
    QCoreApplication::sendPostedEvents(&chain.router);
    EXPECT_EQ(chain.executed.size(), 1u);

    chain.router.PostCommand(kCommand); // posted while enabled ...
    enabled = false;                    // ... and disabled before delivery: does not run
    QCoreApplication::sendPostedEvents(&chain.router);
    EXPECT_EQ(chain.executed.size(), 1u);

    enabled = true;
    // A post from another thread is queued for the router's thread, so nothing runs until this
    // thread processes events.
    std::thread worker([&] { chain.router.PostCommand(kCommand); });
    worker.join();
    EXPECT_EQ(chain.executed.size(), 1u) << "a post never runs on the posting thread";
    EXPECT_TRUE(PumpUntil([&] { return chain.executed.size() == 2; }));
}

TEST(CommandRouter, CommandsScheduleOneCoalescedUpdatePass)
{
    Chain chain;
    bool on = false;
    chain.view.handles.insert(kOther);
    chain.view.updates[kOther] = [&](CommandUi& ui) {
        ui.enabled = true;
        ui.checked = on;
    };
    QAction* action = chain.router.Action(kOther);
    chain.router.UpdateAll();
    ASSERT_FALSE(action->isChecked());

    on = true; // what the command would change
    // Execute and all five requests come before the count is taken, so the delivered events must
    // add exactly one pass.
    chain.router.Execute(kOther);
    for (int i = 0; i < 5; ++i)
        chain.router.ScheduleUpdate();
    const int before = chain.routeRequests;
    QCoreApplication::sendPostedEvents(&chain.router);
    EXPECT_EQ(chain.routeRequests - before, 1);
    EXPECT_TRUE(action->isChecked());

    chain.router.ScheduleUpdate(); // a later request gets its own pass
    QCoreApplication::sendPostedEvents(&chain.router);
    EXPECT_EQ(chain.routeRequests - before, 2);
}

TEST(CommandRouter, EveryUpdatePassEndsWithItsSignalAfterTheActionsAreSet)
{
    Chain chain;
    bool on = false;
    chain.view.handles.insert(kOther);
    chain.view.updates[kOther] = [&](CommandUi& ui) { ui.checked = on; };
    QAction* action = chain.router.Action(kOther);
    std::vector<bool> seen; // the action's state when the signal came
    // The slot records the action's check state, showing whether the actions were already set when
    // the signal fired.
    QObject::connect(&chain.router, &CommandRouter::updatePassDone, [&] { seen.push_back(action->isChecked()); });

    chain.router.UpdateAll();
    on = true;
    chain.router.ScheduleUpdate();
    chain.router.ScheduleUpdate();
    QCoreApplication::sendPostedEvents(&chain.router);
    // UpdateAll emits once with the old state; the two scheduled requests coalesce into one pass
    // that emits once with the new state.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(CommandRouter, ActionsExecuteWhenTriggeredAndMenusRefreshBeforeShowing)
{
    Chain chain;
    bool enabled = true;
    chain.application.handles.insert(kCommand);
    chain.application.updates[kCommand] = [&](CommandUi& ui) { ui.enabled = enabled; };
    QAction* action = chain.router.Action(kCommand);
    // Action returns the same QAction for an id each time, while FindAction only looks up and
    // creates nothing.
    EXPECT_EQ(chain.router.Action(kCommand), action);
    EXPECT_EQ(chain.router.FindAction(kOther), nullptr);

    // Triggering the action goes through the router, so the application target's handler runs.
    action->trigger();
    EXPECT_EQ(chain.executed, std::vector<const char*>{"application"});

    QMenu menu;
    menu.addAction(action);
    // Attaching the menu makes aboutToShow refresh its actions, so the state change below is seen
    // without an update pass.
    chain.router.AttachMenu(&menu);
    enabled = false;
    emit menu.aboutToShow();
    EXPECT_FALSE(action->isEnabled());
}

TEST(CommandRouter, ACommandMayDeleteItsRouter)
{
    struct Closer : CommandTarget {
        CommandRouter* router = nullptr;
        bool OnCommand(uint32_t) override
        {
            // The router is deleted from inside its own Execute, which must still return true.
            delete router;
            return true;
        }
        bool HasCommandHandler(uint32_t) const override { return true; }
    } closer;
    closer.router = new CommandRouter;
    closer.router->SetRouteProvider([&]() -> std::vector<CommandTarget*> { return {&closer}; });
    EXPECT_TRUE(closer.router->Execute(57665));
    // Posted events are delivered before the test ends so anything the command left queued runs
    // here.
    QCoreApplication::sendPostedEvents();
}
