// The platform pieces the device relies on: the bitmap chain, dialog templates, control
// ids, the main window receiver, the modifier-state seam and the plug-in's debug log.
#include "BitmapResources.h"
#include "ControlId.h"
#include "CpxDebugLog.h"
#include "DeviceTestSupport.h"
#include "DialogTemplates.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <string>

namespace {

// Builds a one-pixel-high pixmap whose width alone tells the tests which provider answered: 1 for
// the first, 2 for the second and 3 for the active module.
QPixmap Filled(int width, QColor color)
{
    QPixmap pixmap(width, 1);
    pixmap.fill(color);
    return pixmap;
}

// Two providers that both know id 5, and one that knows id 6 only.
bool FirstProvider(uint32_t id, QPixmap* out)
{
    if (id != 5)
        return false;
    *out = Filled(1, Qt::red);
    return true;
}
// Knows ids 5 and 6 and answers with width 2, so id 5 shows which of two matching providers wins.
bool SecondProvider(uint32_t id, QPixmap* out)
{
    if (id != 5 && id != 6)
        return false;
    *out = Filled(2, Qt::green);
    return true;
}
// Size query registered together with SecondProvider; it answers 2x1 for the same ids without
// building a pixmap.
bool SizeOfSecond(uint32_t id, QSize* out)
{
    if (id != 5 && id != 6)
        return false;
    *out = QSize(2, 1);
    return true;
}
// Stands for the active module's own bitmaps: it knows only id 6, at width 3, so id 5 must fall
// through to the registered providers.
bool ActiveModule(uint32_t id, QPixmap* out)
{
    if (id != 6)
        return false;
    *out = Filled(3, Qt::blue);
    return true;
}

} // namespace

TEST(BitmapResources, ActiveModuleFirstThenProvidersInLoadOrder)
{
    const uint32_t first = BitmapResources::RegisterProvider(&FirstProvider);
    const uint32_t second = BitmapResources::RegisterProvider(&SecondProvider, &SizeOfSecond);
    // A token of 0 marks a refused registration, as the null provider below gets; distinct tokens
    // let each provider be removed on its own.
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first);
    EXPECT_EQ(BitmapResources::RegisterProvider(nullptr), 0u);

    // Id 5 is known to both providers and the first registered wins with width 1; id 6 is known
    // only to the second, giving width 2.
    EXPECT_EQ(BitmapResources::Load(5).width(), 1);
    EXPECT_EQ(BitmapResources::Load(6).width(), 2);
    // Sizes come from the same place as the bitmaps, from the size query where there is one.
    EXPECT_EQ(BitmapResources::Size(5), QSize(1, 1));
    EXPECT_EQ(BitmapResources::Size(6), QSize(2, 1));
    // No provider knows id 7, so the size comes back as 0x0 rather than failing.
    EXPECT_EQ(BitmapResources::Size(7), QSize(0, 0));
    // Once set, the active module is asked before every registered provider: id 6 now gives width
    // 3 and size 3x1 although the second provider has a size query, while id 5 still reaches the
    // first provider.
    BitmapResources::SetActiveModuleProvider(&ActiveModule);
    EXPECT_EQ(BitmapResources::Size(6), QSize(3, 1));
    EXPECT_EQ(BitmapResources::Load(6).width(), 3);
    EXPECT_EQ(BitmapResources::Load(5).width(), 1);
    // Cleared so the chain holds only providers again for the removals below and for later tests.
    BitmapResources::SetActiveModuleProvider(nullptr);

    BitmapResources::UnregisterProvider(first);
    // With the first gone, id 5 falls to the second at width 2; with both gone nothing knows it
    // and Load returns a null pixmap.
    EXPECT_EQ(BitmapResources::Load(5).width(), 2);
    BitmapResources::UnregisterProvider(second);
    EXPECT_TRUE(BitmapResources::Load(5).isNull());
    BitmapResources::UnregisterProvider(second); // twice is harmless
}

TEST(DialogTemplates, BuildersInLoadOrder)
{
    // A builder fills the given content widget for the ids it knows and reports whether it did;
    // this one knows only id 77 and marks the widget by its object name.
    auto labelled = [](uint32_t id, QWidget* content) {
        if (id != 77)
            return false;
        content->setObjectName(QStringLiteral("first"));
        return true;
    };
    const uint32_t token = DialogTemplates::RegisterBuilder(labelled);
    QWidget content;
    EXPECT_TRUE(DialogTemplates::Build(77, &content));
    EXPECT_EQ(content.objectName(), QStringLiteral("first"));
    EXPECT_FALSE(DialogTemplates::Build(78, &content));
    // A null content widget fails even for a known id.
    EXPECT_FALSE(DialogTemplates::Build(77, nullptr));
    DialogTemplates::UnregisterBuilder(token);
    // After unregistering by its token the builder is no longer asked.
    EXPECT_FALSE(DialogTemplates::Build(77, &content));
}

TEST(ControlId, FindsDirectContentChildren)
{
    QWidget parent;
    auto* child = new QWidget(&parent);
    auto* grandChild = new QWidget(child);
    SetControlId(child, 1404);
    SetControlId(grandChild, 1405);
    EXPECT_EQ(GetControlId(child), 1404);
    // A widget never given an id reads 0, as does a null widget, so 0 means no id and a search for
    // 0 finds nothing.
    EXPECT_EQ(GetControlId(&parent), 0);
    EXPECT_EQ(GetControlId(nullptr), 0);
    EXPECT_EQ(FindChildByControlId(&parent, 1404), child);
    EXPECT_EQ(FindChildByControlId(&parent, 1405), nullptr) << "direct children only";
    EXPECT_EQ(FindChildByControlId(&parent, 0), nullptr);
    EXPECT_EQ(FindChildByControlId(nullptr, 1404), nullptr);

    // A dock widget is searched in its content.
    QDockWidget dock;
    // Before it has a content widget the dock has nothing to search; once set, the control, a
    // child of the content and not of the dock, is found, and resetting its id to 0 hides it
    // again.
    EXPECT_EQ(FindChildByControlId(&dock, 1404), nullptr);
    auto* content = new QWidget;
    auto* control = new QWidget(content);
    SetControlId(control, 1404);
    dock.setWidget(content);
    EXPECT_EQ(FindChildByControlId(&dock, 1404), control);
    SetControlId(control, 0);
    EXPECT_EQ(FindChildByControlId(&dock, 1404), nullptr);
}

TEST(AppMainWindow, SetReceiverElseFirstMainWindow)
{
    // Clears any receiver left by an earlier test; with none set and no main window alive the
    // result is null.
    SetAppMainWindow(nullptr);
    EXPECT_EQ(AppMainWindow(), nullptr);
    {
        QMainWindow window;
        EXPECT_EQ(AppMainWindow(), &window);
        auto* receiver = new QObject;
        // An explicit receiver takes precedence over the live main window.
        SetAppMainWindow(receiver);
        EXPECT_EQ(AppMainWindow(), receiver);
        delete receiver;
        EXPECT_EQ(AppMainWindow(), &window) << "a deleted receiver is forgotten";
    }
    // Once the window is destroyed there is neither a receiver nor a main window to fall back on.
    EXPECT_EQ(AppMainWindow(), nullptr);
}

TEST(ModifierState, TestStateAndTheMenuKey)
{
    // The test state stands in for the keyboard: IsHeld reports the keys of this set, and holding
    // the left Shift does not make the right one held.
    ModifierState::SetHeldForTest({VK_LSHIFT, VK_APPS});
    EXPECT_TRUE(ModifierState::IsHeld(VK_LSHIFT));
    EXPECT_FALSE(ModifierState::IsHeld(VK_RSHIFT));
    EXPECT_TRUE(ModifierState::IsHeld(VK_APPS));
    EXPECT_FALSE(ModifierState::IsHeld(VK_SHIFT)) << "not one of the nine";
    // Back to the real source, where the offscreen platform reports no key held.
    ModifierState::ClearTestState();

    // The offscreen keyboard holds nothing; the menu key is known from its events.
    for (uint32_t vk :
         {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN, VK_APPS})
        EXPECT_FALSE(ModifierState::IsHeld(vk)) << vk;
    // The press goes straight to NoteKeyEvent, while the release below goes through ordinary event
    // delivery to an unrelated widget, showing the application-wide watcher clears the state on
    // its own.
    ModifierState::NoteKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier));
    EXPECT_TRUE(ModifierState::IsHeld(VK_APPS));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    QWidget target;
    QApplication::sendEvent(&target, &release); // seen by the application-wide watcher
    EXPECT_FALSE(ModifierState::IsHeld(VK_APPS));
}

TEST(LumbraDebugLog, SetDebugLogSwitchesThePluginsLog)
{
    std::vector<std::string> lines;
    CpxDebugLog::SetDebuggerSink([&](std::string_view line) { lines.emplace_back(line); });
    CRZDevice1 device;
    device.SetDebugLog(0, LOGFLAG_FRAME, LOGTARGET_DEBUGGER);
    Lumbra::PluginDebugLog().Log("off\n");
    // Only this call, with the frame flag in both flag arguments and the debugger target, lets a
    // line through: "off" has an empty first flag and "no target" has no target.
    device.SetDebugLog(LOGFLAG_FRAME, LOGFLAG_FRAME, LOGTARGET_DEBUGGER);
    Lumbra::PluginDebugLog().Log("on\n");
    EXPECT_EQ(Lumbra::PluginDebugLog().GetWriteFlag(), LOGFLAG_FRAME);
    device.SetDebugLog(LOGFLAG_FRAME, LOGFLAG_FRAME, 0);
    Lumbra::PluginDebugLog().Log("no target\n");
    device.SetDebugLog(0, 0, 0);
    // The sink captures lines by reference, so it is removed before lines goes out of scope; the
    // flags are zeroed first so the plug-in's log stays quiet for later tests.
    CpxDebugLog::SetDebuggerSink({});
    EXPECT_EQ(lines, std::vector<std::string>{"on\n"});
}
