#pragma once

// The key-log page: which keys a playback highlights, whether and after how long a pause
// resumes by itself, and the play interval. Writes back when it is destroyed, if its OK
// ran.
#include "OptionPage.h"
#include "PauseTime.h"

class QCheckBox;
class QComboBox;

class COptionPageKeylog : public COptionPage {
    Q_OBJECT
public:
    static constexpr uint32_t kDialogId = 130;
    static constexpr int IDC_CURRENT_KEY = 1050;
    static constexpr int IDC_NEXT_KEY = 1051;
    static constexpr int IDC_PAUSE_RELEASE = 1052;
    static constexpr int IDC_MINUTES = 20000;
    static constexpr int IDC_SECONDS = 20001;
    static constexpr int IDC_INTERVAL = 20002;
    static constexpr int kIntervals = 11; // 0.1 s, then 0.5 s to 5 s in steps of 0.5 s

    explicit COptionPageKeylog(CRZ608_Params* params, QWidget* parent = nullptr);
    ~COptionPageKeylog() override;

    void OnInitDialog() override;
    void OnOK() override;

private:
    // A minutes entry the user picked: the seconds list follows.
    void OnSelchangeMinutes();
    void OnPauseRelease();
    void FillSeconds(int minutes, int index);
    void EnableTimeLists(bool enable);

    QCheckBox* m_pCurrentKey;
    QCheckBox* m_pNextKey;
    QCheckBox* m_pPauseRelease;
    QComboBox* m_pMinutes;
    QComboBox* m_pSeconds;
    QComboBox* m_pInterval;
    bool m_bOK = false;
    int m_nDisplayCurrentKey = 0;
    int m_nDisplayNextKey = 0;
    int m_nPauseAutoRelease = 0;
    PauseTime::Selection m_time;
    int m_nPlayingInterval = 0;
};
