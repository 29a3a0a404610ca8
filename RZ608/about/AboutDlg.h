// about/: the about box, the splash window and the link text they show; the About command hands the box
// what it shows. It includes its own headers and those of base/, messages/ and settings/
// (RZ608/Layers.cmake); outside RZ608/ it builds on common/ and platform/.

#pragma once

// The about box: the product title, the installed version, the calculator's OS version,
// the model's icon, the notice lines and a link to the maker's web site. Built, run
// modally and destroyed by each About command.
#include "about/UrlLinkedStaticText.h"

#include <QByteArray>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <cstdint>

class CRZDevice;
class QDialogButtonBox;

// Resource ids of the dialog (template 100) and its controls.
inline constexpr uint32_t IDD_ABOUTBOX = 100;
inline constexpr int IDC_ABOUT_TITLE = 1000;
inline constexpr int IDC_ABOUT_VERSION = 1001;
inline constexpr int IDC_ABOUT_LINK = 1002;
inline constexpr int IDC_ABOUT_VISIT = 1003;
inline constexpr int IDC_ABOUT_OSVERSION = 1004;
inline constexpr int IDC_ABOUT_NOTICE = 20003;
inline constexpr int IDC_ABOUT_JPEG = 20004;
inline constexpr int IDC_ABOUT_EMPTY = 20005;
inline constexpr int IDC_ABOUT_ICON = 20006;
// String ids of its texts.
inline constexpr uint32_t IDS_SITE_URL = 134;
inline constexpr uint32_t IDS_VERSION_LABEL = 140;
inline constexpr uint32_t IDS_OSVERSION_LABEL = 150;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // The device is borrowed; without one the title stays empty.
    explicit CAboutDlg(CRZDevice* device, QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // Fills the controls from the installation values of the two folder names, the
    // engine and the device, and fixes the dialog's size; true.
    bool OnInitDialog();

    QLabel* Control(int id) const;
    CUrlLinkedStaticText* Link() const { return m_ctrlLink; }
    QLabel* Icon() const { return m_ctrlIcon; }

    // Set by the About command before the dialog runs. The calculator's OS version is the
    // engine's text (Windows-1252), empty while no engine runs.
    QString m_strProgramFolder;
    QString m_strModelFolder;
    QByteArray m_calcOSVersion;

private:
    QLabel* m_ctrlVersion;
    QLabel* m_ctrl1003;
    QLabel* m_ctrlTitle;
    CUrlLinkedStaticText* m_ctrlLink;
    QLabel* m_ctrl20003;
    QLabel* m_ctrl20005;
    QLabel* m_ctrl20004;
    QLabel* m_ctrlOSVersion;
    QLabel* m_ctrlIcon;
    QDialogButtonBox* m_buttons;
    CRZDevice* m_pDevice;
};
