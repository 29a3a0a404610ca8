#pragma once

// The picture tool bar: Capture Screen, Outer Frame, and the list that sets the zoom of
// the next capture ("Small", "Normal", "x3" for 1 to 3). Pictures already open keep
// their zoom. The list follows the setting on every command-update pass while it is not
// dropped down, and shows no selection for a zoom above 3.
#include "base/RZToolBar.h"

class CommandRouter;
class PictureHost;
class QComboBox;

class CBitmapBar : public CRZToolBar {
    Q_OBJECT
public:
    static constexpr int kListId = 61446;
    static constexpr int kListWidth = 70;
    static constexpr int kDroppedHeight = 200;

    CBitmapBar(CommandRouter& router, PictureHost& host, QWidget* parent = nullptr);
    ~CBitmapBar() override;

    // Builds the bar under the id (the main window gives 35079); false when it could not.
    bool Create(QWidget* parent, uint32_t style, uint32_t id);
    QComboBox* SizeList() const { return m_wndSizeList; }

    void OnUpdatePass();

private:
    void OnSizePicked(int index);

    CommandRouter& m_router;
    PictureHost& m_host;
    QComboBox* m_wndSizeList = nullptr;
};
