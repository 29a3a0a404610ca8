// models/: the model dialog, its layout and a model's entry in the model list; the application object fills
// it and reads the choice. It includes only its own headers of RZ608/ (RZ608/Layers.cmake); outside RZ608/
// it builds on common/ and platform/.

#pragma once

// The model dialog: one radio button per model of the model list. Mode 1 (first run) and
// mode 2 (upgrade) ask at start-up and cannot be closed from the title bar; mode 0 is the
// menu's Change Calculator Model and Exit, whose choice takes effect at the next start.
#include "models/CalcModelDlgLayout.h"
#include "models/CalcModelEntry.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class CRZ608_Params;
class QLabel;
class QPushButton;
class QRadioButton;

// Resource ids of the dialog and its texts.
inline constexpr uint32_t IDD_CALCMODEL = 153;
inline constexpr uint32_t IDS_CALCMODEL_LAUNCH = 151;    // 20010's text in modes 1 and 2
inline constexpr uint32_t IDS_CALCMODEL_SAVE_EXIT = 152; // the OK text in mode 0
inline constexpr int IDC_CALCMODEL_SELECT = 20009;
inline constexpr int IDC_CALCMODEL_TEXT = 20010;
inline constexpr int IDC_CALCMODEL_FIRST = 2001;
inline constexpr int IDC_CALCMODEL_LAST = 2100; // clicks on later buttons select nothing

class CCalcModelDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeChange = 0, ModeFirstRun = 1, ModeUpgrade = 2 };

    // The current model's name stays the result's name until a choice is made.
    CCalcModelDlg(const std::vector<CalcModelEntry>& list, const QString& listPath, int mode,
                  const QString& currentModel, CRZ608_Params* params, QWidget* parent = nullptr);
    ~CCalcModelDlg() override;

    // Builds, lays out and preselects (once), then runs modally: IDOK or IDCANCEL.
    int DoModal();
    // What DoModal does before it runs; tests call it and then drive the dialog.
    void OnInitDialog();

    int GetSelectedIndex() const { return m_nSelected; }
    // The chosen entry after IDOK.
    CalcModelEntry Result() const;

    QRadioButton* RadioButton(int index) const;
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QLabel* SelectLabel() const { return m_pSelect; }
    QLabel* ModelText() const { return m_pText; }

    // The result, filled by OK.
    QString m_strName;
    QString m_strPath;
    uint8_t m_byABSMark = 0;
    QString m_strDllName;
    int32_t m_nUserROM = 0;

public slots:
    void accept() override;
    // Cancel and Escape: ignored in the first-run mode.
    void reject() override;

private:
    void OnModelClicked(int id);
    void Preselect();
    int PreselectedIndex() const;

    std::vector<QRadioButton*> m_radios;
    QLabel* m_pSelect;
    QLabel* m_pText;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    int m_nSelected = 0;
    std::vector<CalcModelEntry> m_list;
    QString m_strListPath;
    int m_nMode;
    [[maybe_unused]] CRZ608_Params* m_pParams; // borrowed
    bool m_bInitialized = false;
};
