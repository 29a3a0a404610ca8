// Key pad and screen geometry: creating the bars and key buttons, switching sizes,
// placing the screen control and hit-testing the function-key labels of the screen.
#include "RZDevice1.h"

#include "BitmapResources.h"
#include "KeyPadTables.h"
#include "LumbraPlugin.h"
#include "RZDialogBar.h"
#include "ScreenMetrics.h"

#include <QPixmap>
#include <climits>

using namespace Lumbra;

namespace {

constexpr uint32_t kBarStyle = CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC;

// Both bars start at size 1 on a screen at least 918 pixels high, else at size 0; the
// saved sizes are applied afterwards by the program.
int StartSizeIndex()
{
    return ScreenMetrics::Current().PrimaryScreenHeight() >= 918 ? 1 : 0;
}

bool IsSizeIndex(int index)
{
    return index >= 0 && index < kSizeCount;
}

// Truncation toward zero, kept inside int for sizes no screen has.
int TruncateToInt(float value)
{
    if (!(value > float(INT_MIN)))
        return value != value ? 0 : INT_MIN;
    if (!(value < float(INT_MAX)))
        return INT_MAX;
    return int(value);
}

int WrappingAdd(int a, int b)
{
    return int(uint32_t(a) + uint32_t(b));
}

} // namespace

bool CRZDevice1::CreateKeyBar(CRZDialogBar* keyBar, QWidget* parent, uint32_t highlightMsg,
                              uint32_t keyEventMsg, uint32_t idBase, int)
{
    m_highlightMsg = highlightMsg;
    m_keyEventMsg = keyEventMsg;
    m_idBase = idBase;
    m_nKeySizeIndex = StartSizeIndex();
    if (!keyBar || !keyBar->CreateWithBitmaps(parent, kKeyPadTemplateId, kBarStyle, AFX_IDW_DIALOGBAR,
                                              kKeyPadBackgroundIds, kSizeCount, m_nKeySizeIndex))
        return false;
    // The bar exists even when its buttons could not be made.
    CreateKeys(keyBar, highlightMsg, keyEventMsg, idBase);
    return true;
}

bool CRZDevice1::CreateLCDBar(CRZDialogBar* lcdBar, QWidget* parent, int)
{
    m_nLCDSizeIndex = StartSizeIndex();
    return lcdBar && lcdBar->CreateWithBitmaps(parent, kLCDTemplateId, kBarStyle, AFX_IDW_DIALOGBAR,
                                               kLCDBackgroundIds, kSizeCount, m_nLCDSizeIndex);
}

int CRZDevice1::GetKeyTable(const KeyPadEntry** table)
{
    const KeyPadTable& current = kKeyPadTables[m_nKeySizeIndex];
    if (table)
        *table = current.entries;
    return current.count;
}

bool CRZDevice1::SetKeySize(CRZDialogBar* keyBar, uint32_t index)
{
    if (index >= uint32_t(kSizeCount))
        return false;
    m_nKeySizeIndex = int(index);
    return CreateKeys(keyBar, m_highlightMsg, m_keyEventMsg, m_idBase);
}

int CRZDevice1::GetKeySizeIndex()
{
    return m_nKeySizeIndex;
}

bool CRZDevice1::SetLCDSize(QWidget* lcdBar, uint32_t index)
{
    if (index >= uint32_t(kSizeCount)) {
        // The free size; the control is scaled like size 1.
        m_bFreeLCD = true;
        m_nLCDSizeIndex = 1;
        return PlaceFreeLCD(lcdBar);
    }
    m_bFreeLCD = false;
    m_nLCDSizeIndex = int(index);
    return PlaceLCD(lcdBar);
}

int CRZDevice1::GetLCDSizeIndex()
{
    return m_nLCDSizeIndex;
}

uint32_t CRZDevice1::GetLCDCtrlID()
{
    return kLCDCtrlId;
}

QRect CRZDevice1::GetLCDRect()
{
    return GetLCDRectForSize(m_nLCDSizeIndex);
}

QRect CRZDevice1::GetLCDBaseRect()
{
    return GetLCDRectForSize(0);
}

QRect CRZDevice1::GetLCDRectForSize(int index)
{
    if (!IsSizeIndex(index))
        return QRect();
    const LCDRect& rect = kLCDRects[index];
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

int CRZDevice1::GetLCDGeometry(int index, int part)
{
    if (!IsSizeIndex(index))
        return 0;
    const LCDRect& rect = kLCDRects[index];
    switch (part) {
    case 0:
        return rect.x;
    case 1:
        return rect.y;
    case 2:
        return rect.width;
    default:
        return rect.height;
    }
}

QRect CRZDevice1::GetFreeLCDRect()
{
    const FreeLCDState& free = FreeLCD();
    return QRect(free.left, free.top, free.right - free.left, free.bottom - free.top);
}

int CRZDevice1::SetFreeLCDRect(int x, int y, int width, int height)
{
    FreeLCDState& free = FreeLCD();
    free.left = x;
    free.top = y;
    free.right = WrappingAdd(x, width);
    free.bottom = WrappingAdd(y, height);
    return free.bottom;
}

int CRZDevice1::GetHitRect2x(int index, int part)
{
    if (index < 0 || index >= kFunctionKeyCount)
        return 0;
    const HitRect& rect = kHitRects[1][index];
    switch (part) {
    case 0:
        return rect.left;
    case 1:
        return rect.top;
    case 2:
        return rect.right;
    default:
        return rect.bottom;
    }
}

int CRZDevice1::ScaleFreeLCDHitRects(int width, int height, int, int baseWidth, int baseHeight)
{
    // Without a base size there is no scale; the areas stay as they were.
    if (baseWidth <= 0 || baseHeight <= 0)
        return 0;
    // Single precision and truncation in this order, so the areas match the bar's
    // free sizes pixel for pixel.
    const float sx = float(width) / float(baseWidth);
    const float sy = float(height) / float(baseHeight);
    const int w = TruncateToInt(float(GetHitRect2x(0, 2) - GetHitRect2x(0, 0)) * sx);
    const int h = TruncateToInt(float(GetHitRect2x(0, 3) - GetHitRect2x(0, 1)) * sy);
    const int top = TruncateToInt(float(GetHitRect2x(0, 1)) * sy);
    FreeLCDState& free = FreeLCD();
    for (int i = 0; i < kFunctionKeyCount; ++i) {
        HitRect& rect = free.scaled[i];
        rect.left = TruncateToInt(float(GetHitRect2x(i, 0)) * sx);
        rect.right = WrappingAdd(rect.left, w);
        rect.top = top;
        rect.bottom = WrappingAdd(top, h);
    }
    return free.scaled[kFunctionKeyCount - 1].right;
}

uint8_t CRZDevice1::HitTestLCD(QPoint point)
{
    const HitRect* rects = IsFreeLCD() ? FreeLCD().scaled : kHitRects[m_nLCDSizeIndex];
    for (int i = 0; i < kFunctionKeyCount; ++i) {
        const HitRect& rect = rects[i];
        if (point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top &&
            point.y() < rect.bottom)
            return uint8_t(rect.keyCode);
    }
    return 0;
}

QIcon CRZDevice1::GetMainIcon()
{
    return LoadPluginIcon(kMainIconId);
}

QIcon CRZDevice1::GetDocIcon()
{
    return LoadPluginIcon(kDocIconId);
}

bool CRZDevice1::LoadSplashBitmap(QPixmap* bitmap)
{
    if (!bitmap)
        return false;
    *bitmap = BitmapResources::Load(kSplashBitmapId);
    return !bitmap->isNull();
}
