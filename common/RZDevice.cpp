/*
 * Implements the base device operations that build, place and track key buttons. CreateKeys reads
 * the current key table through GetKeyTable and makes one CRZKey per record, after DeleteKeys
 * removes the old set. The placement calls move the bar's screen control to rectangles the plug-in
 * reports. Buttons sit in QPointer slots, so one that Qt already deleted with its bar reads as
 * null.
 */
#include "RZDevice.h"

#include "ControlId.h"
#include "KeyControlId.h"
#include "RZDialogBar.h"
#include "RZKey.h"

#include <QPixmap>
#include <algorithm>
#include <cstdio>

CRZDevice::CRZDevice() = default;

CRZDevice::~CRZDevice()
{
    DeleteKeys();
}

void CRZDevice::DeleteKeys()
{
    for (QPointer<CRZKey>& key : m_keys) {
        // Deleting a null pointer does nothing, so slots whose buttons Qt already destroyed are
        // passed over.
        delete key.data();
        key = nullptr;
    }
}

void CRZDevice::SetSmallScreen(bool smallScreen)
{
    m_bSmallScreen = smallScreen;
}

bool CRZDevice::CreateKeys(CRZDialogBar* keyBar, uint32_t highlightMsg, uint32_t keyEventMsg, uint32_t idBase)
{
    const KeyPadEntry* table = nullptr;
    int count = GetKeyTable(&table);
    if (count <= 0 || !table || !keyBar)
        return false;
    // Records beyond kMaxKeys are dropped, since m_keys has only that many slots.
    count = std::min(count, kMaxKeys);

    DeleteKeys();
    ++m_nKeySetsMade;
    QWidget* content = keyBar->GetContent() ? keyBar->GetContent() : keyBar;
    for (int i = 0; i < count; ++i) {
        const KeyPadEntry& entry = table[i];
        auto* key = new CRZKey(highlightMsg, keyEventMsg, content);
        char text[8];
        // The text and object name are the key code in two hex digits, e.g. code 0x2A gives "2a".
        std::snprintf(text, sizeof text, "%02x", unsigned(entry.keyCode & 0xFF));
        key->setText(QString::fromLatin1(text));
        key->setObjectName(QString::fromLatin1(text));
        SetControlId(key, int(KeyControlId::Encode(uint8_t(entry.keyCode), idBase)));
        m_keys[i] = key;
        key->SetDisableMask(uint32_t(entry.disableMask));
        key->SetBitmapIds(uint32_t(entry.up), uint32_t(entry.down), uint32_t(entry.focus),
                          uint32_t(entry.disabled), uint32_t(entry.alternate));
        key->LoadBitmaps(uint32_t(entry.up), uint32_t(entry.down), uint32_t(entry.focus),
                         uint32_t(entry.disabled));
        key->SizeToContent();
        key->move(entry.x, entry.y);
        key->show();
    }
    return true;
}

bool CRZDevice::PlaceLCD(QWidget* lcdBar)
{
    if (QWidget* control = FindChildByControlId(lcdBar, int(GetLCDCtrlID())))
        control->setGeometry(GetLCDRect());
    return true;
}

bool CRZDevice::PlaceFreeLCD(QWidget* lcdBar)
{
    if (QWidget* control = FindChildByControlId(lcdBar, int(GetLCDCtrlID())))
        control->setGeometry(GetFreeLCDRect());
    return true;
}

CRZKey* CRZDevice::GetKeyButton(int i) const
{
    return i >= 0 && i < kMaxKeys ? m_keys[i].data() : nullptr;
}

bool CRZDevice::HasKeysIn(const CRZDialogBar* keyBar) const
{
    // Slot 0 stands for the whole set: CreateKeys fills it first whenever the table is non-empty.
    const CRZKey* first = m_keys[0].data();
    const QWidget* content = keyBar && keyBar->GetContent() ? keyBar->GetContent() : keyBar;
    return first && content && first->parentWidget() == content;
}
