// Key buttons: looks chosen by the highlight and key-state messages, key events from
// the mouse, and who deletes the buttons.
#include "BitmapResources.h"
#include "ControlId.h"
#include "DeviceTestSupport.h"
#include "KeyControlId.h"
#include "PumpUntil.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

class RZKeyTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        keyBar = MakeKeyBar();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        acOn = qobject_cast<CRZKey*>(keyBar->GetDlgItem(10017));
        ASSERT_TRUE(acOn);
        recorder.Take();
    }

    void Highlight(WPARAM persistent, uint16_t pressedId, uint16_t focusedId)
    {
        keyBar->SendMessageToChildren(WM_APP_KEY_HIGHLIGHT, persistent,
                                      LPARAM(MAKELONG(focusedId, pressedId)));
    }

    static QImage Shown(CRZKey* key) { return key->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QImage Bitmap(uint32_t id)
    {
        return BitmapResources::Load(id).toImage().convertToFormat(QImage::Format_RGB32);
    }

    void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    CRZDialogBar* keyBar = nullptr;
    CRZKey* acOn = nullptr;
    static constexpr RecordedMessage kPress{WM_APP_KEY_EVENT, 0x10001, 10017};
    static constexpr RecordedMessage kRelease{WM_APP_KEY_EVENT, 0x10000, 0};
};

} // namespace

TEST_F(RZKeyTest, HighlightChoosesTheLook)
{
    // Size 1 bitmaps of AC/ON: 7024 + 4 x 0x11 and up.
    const uint32_t up = 7092;
    struct Step {
        WPARAM persistent;
        uint16_t pressed;
        uint16_t focused;
        int look;
        uint32_t bitmap;
    } steps[] = {
        {0, 10017, 10017, CRZKey::kLookDisabled, up + 3}, {0, 10017, 0, CRZKey::kLookPressed, up + 1},
        {0, 0, 10017, CRZKey::kLookFocused, up + 2},      {0, 0, 0, CRZKey::kLookNone, up},
        {1, 0, 10017, CRZKey::kLookFocused, up + 2},      {0, 10017, 0, CRZKey::kLookPressed, up + 1},
        {0, 0, 0, CRZKey::kLookFocused, up + 2}, // back to the persistent look
        {0, 10000, 10000, CRZKey::kLookFocused, up + 2},  {1, 0, 0, CRZKey::kLookNone, up},
    };
    for (const Step& s : steps) {
        Highlight(s.persistent, s.pressed, s.focused);
        SCOPED_TRACE(testing::Message() << s.persistent << " " << s.pressed << " " << s.focused);
        EXPECT_EQ(acOn->GetCurrentLook(), s.look);
        EXPECT_EQ(Shown(acOn), Bitmap(s.bitmap));
    }
    // Other keys never took a look.
    EXPECT_EQ(device->GetKeyButton(0)->GetCurrentLook(), CRZKey::kLookNone);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(RZKeyTest, KeyStateDisablesOnlyKeysWithAMask)
{
    keyBar->SendMessageToChildren(WM_APP_KEY_STATE, 0xFF, 0);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(device->GetKeyButton(i)->isEnabled()) << i;

    // A key of another model: disabled in state 2, with an alternate picture meanwhile.
    CRZKey key(WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT, keyBar->GetContent());
    key.SetDisableMask(2);
    key.SetBitmapIds(7092, 7093, 7094, 7095, 7492); // the alternate: key 7's up picture
    ASSERT_TRUE(key.LoadBitmaps(7092, 7093, 7094, 7095));
    key.SizeToContent();
    key.show();
    EXPECT_EQ(SendAppMessage(&key, WM_APP_KEY_STATE, 1, 0), 0);
    EXPECT_TRUE(key.isEnabled());
    SendAppMessage(&key, WM_APP_KEY_STATE, 2, 0);
    EXPECT_FALSE(key.isEnabled());
    EXPECT_EQ(Shown(&key), Bitmap(7492));
    SendAppMessage(&key, WM_APP_KEY_STATE, 16, 0);
    EXPECT_TRUE(key.isEnabled());
    EXPECT_EQ(Shown(&key), Bitmap(7092));

    // Without an alternate the disabled picture shows.
    key.SetBitmapIds(7092, 7093, 7094, 7095, 0);
    SendAppMessage(&key, WM_APP_KEY_STATE, 2, 0);
    EXPECT_EQ(Shown(&key), Bitmap(7095));
}

TEST_F(RZKeyTest, MouseSendsPressAndReleaseToTheMainWindow)
{
    QSignalSpy clicked(acOn, &QAbstractButton::clicked);
    QWidget* focusBefore = QApplication::focusWidget();
    const QPoint inside(10, 10);

    QTest::mousePress(acOn, Qt::LeftButton, {}, inside);
    EXPECT_EQ(recorder.Take(), std::vector<RecordedMessage>{kPress});
    EXPECT_FALSE(acOn->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), focusBefore);

    // Dragged off the key: released; back onto it: pressed again.
    SendMouse(acOn, QEvent::MouseMove, QPoint(-20, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(recorder.Take(), std::vector<RecordedMessage>{kRelease});
    SendMouse(acOn, QEvent::MouseMove, inside, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(recorder.Take(), std::vector<RecordedMessage>{kPress});

    QTest::mouseRelease(acOn, Qt::LeftButton, {}, inside);
    EXPECT_EQ(recorder.Take(), std::vector<RecordedMessage>{kRelease});

    // A double click presses too; a plain hover releases; other buttons do nothing.
    SendMouse(acOn, QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    SendMouse(acOn, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    SendMouse(acOn, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
    SendMouse(acOn, QEvent::MouseButtonPress, inside, Qt::RightButton, Qt::RightButton);
    SendMouse(acOn, QEvent::MouseButtonRelease, inside, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(recorder.Take(), (std::vector<RecordedMessage>{kPress, kRelease, kRelease}));

    // Losing the window or the mouse releases.
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(acOn, &ungrab);
    EXPECT_EQ(recorder.Take(), std::vector<RecordedMessage>{kRelease});

    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(acOn->focusPolicy(), Qt::NoFocus);
    // The looks stay as the program set them: a press alone shows nothing.
    EXPECT_EQ(acOn->GetCurrentLook(), CRZKey::kLookNone);
}

TEST_F(RZKeyTest, KeyWithoutEventMessageIsSilent)
{
    CRZKey key(WM_APP_KEY_HIGHLIGHT, 0, keyBar->GetContent());
    SetControlId(&key, 10099);
    key.LoadBitmaps(7092, 7093, 7094, 7095);
    key.SizeToContent();
    key.show();
    QTest::mousePress(&key, Qt::LeftButton, {}, QPoint(5, 5));
    SendMouse(&key, QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(&key, Qt::LeftButton, {}, QPoint(5, 5));
    SendMouse(&key, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(recorder.messages.empty());
    // It still takes its looks.
    SendAppMessage(&key, WM_APP_KEY_HIGHLIGHT, 0, LPARAM(MAKELONG(0, 10099)));
    EXPECT_EQ(key.GetCurrentLook(), CRZKey::kLookPressed);
}

TEST_F(RZKeyTest, DeviceDeletesExactlyItsButtons)
{
    std::vector<QPointer<CRZKey>> keys;
    for (int i = 0; i < 50; ++i)
        keys.emplace_back(device->GetKeyButton(i));
    QPointer<QWidget> other = new QWidget(keyBar->GetContent());
    QPointer<CRZDialogBar> bar = keyBar;

    device.reset();
    for (const auto& key : keys)
        EXPECT_FALSE(key);
    EXPECT_TRUE(other);
    EXPECT_TRUE(bar);
    EXPECT_TRUE(bar->GetContent()->findChildren<CRZKey*>().isEmpty());
}

TEST_F(RZKeyTest, BarDeletedFirstTakesTheButtonsWithIt)
{
    QPointer<CRZKey> key = device->GetKeyButton(10);
    delete keyBar;
    EXPECT_FALSE(key);
    device.reset(); // must not delete the buttons a second time
    SUCCEED();
}

// A key pad shows its keys up: making it loads the up pictures only, and a key loads another
// look the first time it shows it, once.
TEST_F(RZKeyTest, AKeyLoadsALookWhenItFirstShowsIt)
{
    const QImage down = Bitmap(7093); // AC/ON's down picture at size 1
    static std::vector<uint32_t> asked;
    asked.clear();
    // The active module is asked first for every picture: it notes the id and has none.
    struct Listener {
        Listener()
        {
            BitmapResources::SetActiveModuleProvider([](uint32_t id, QPixmap*) {
                asked.push_back(id);
                return false;
            });
        }
        ~Listener() { BitmapResources::SetActiveModuleProvider(nullptr); }
    } listener;
    ASSERT_TRUE(device->CreateKeys(keyBar, WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT, 10000));
    CRZKey* key = qobject_cast<CRZKey*>(keyBar->GetDlgItem(10017));
    ASSERT_TRUE(key);
    Shown(key);
    EXPECT_EQ(asked.size(), 50u);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 7092u), 1); // AC/ON's up picture at size 1

    Highlight(0, 10017, 0);
    EXPECT_EQ(Shown(key), down);
    Shown(key);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 7093u), 1);
    EXPECT_EQ(asked.size(), 51u);
}

TEST_F(RZKeyTest, RebuildingReplacesTheButtons)
{
    std::vector<QPointer<CRZKey>> first;
    for (int i = 0; i < 50; ++i)
        first.emplace_back(device->GetKeyButton(i));
    ASSERT_TRUE(device->CreateKeys(keyBar, WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT, 10000));
    for (const auto& key : first)
        EXPECT_FALSE(key);
    EXPECT_EQ(keyBar->GetContent()->findChildren<CRZKey*>().size(), 50);
    EXPECT_EQ(device->GetKeyButton(50), nullptr);
    EXPECT_EQ(device->GetKeyButton(-1), nullptr);
}

// Each button's id decodes to its own table code with the base the pad was made with,
// whatever the base's remainder by 256; ids outside a pad's range name no key.
TEST_F(RZKeyTest, EachButtonsIdDecodesToItsCodeWithThePadsBase)
{
    const KeyPadEntry* table = nullptr;
    const int count = device->GetKeyTable(&table);
    ASSERT_GT(count, 0);
    for (const uint32_t base : {KeyControlId::kKeyIdBase, 0u, 1u, 20000u, 0x7FFF0000u}) {
        ASSERT_TRUE(device->CreateKeys(keyBar, WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT, base)) << base;
        for (int i = 0; i < count; ++i) {
            const int id = GetControlId(device->GetKeyButton(i));
            EXPECT_EQ(uint32_t(id), KeyControlId::Encode(uint8_t(table[i].keyCode), base)) << base;
            EXPECT_EQ(KeyControlId::Decode(uint32_t(id), base),
                      std::optional<uint8_t>(uint8_t(table[i].keyCode)))
                << base << " key " << i;
        }
        EXPECT_EQ(KeyControlId::Decode(base + 255, base), std::optional<uint8_t>(0xFF)) << base;
        EXPECT_EQ(KeyControlId::Decode(base + 256, base), std::nullopt) << base;
        if (base > 0)
            EXPECT_EQ(KeyControlId::Decode(base - 1, base), std::nullopt) << base;
    }
}
