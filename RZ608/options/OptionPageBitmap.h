#pragma once

// The screen-capture page: the frame around a captured screen and the size it is shown
// at. Writes back when it is destroyed, if its OK ran.
#include "OptionPage.h"

class QCheckBox;
class QComboBox;

class COptionPageBitmap : public COptionPage {
    Q_OBJECT
public:
    static constexpr uint32_t kDialogId = 129;
    static constexpr int IDC_OUTSIDE_LINE = 1000;
    static constexpr int IDC_SIZE = 1001;
    static constexpr int IDC_SIZE_LABEL = 20008;

    explicit COptionPageBitmap(CRZ608_Params* params, QWidget* parent = nullptr);
    ~COptionPageBitmap() override;

    void OnInitDialog() override;
    void OnOK() override;

private:
    QCheckBox* m_pOutsideLine;
    QComboBox* m_pSize;
    bool m_bOK = false;
    int m_nCaptureLCDOutsideLine = 0;
    int m_nSizeIndex = -1;
};
