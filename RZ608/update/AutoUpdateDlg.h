#pragma once

// The update offer: a few lines of text, the update page as a link, a check box that
// switches the notification off, and OK. OK gives the notification choice (0 with the
// box checked, else 1); Cancel, Escape and the close box change nothing.
#include <QDialog>
#include <QString>
#include <cstdint>

class CUrlLinkedStaticText;
class QCheckBox;
class QLabel;
class QPushButton;

inline constexpr uint32_t IDD_AUTOUPDATE = 158;
inline constexpr int IDC_AUTOUPDATE_AVAILABLE = 20012;
inline constexpr int IDC_AUTOUPDATE_ACCESS = 20013;
inline constexpr int IDC_AUTOUPDATE_CLICK = 20014;
inline constexpr int IDC_AUTOUPDATE_LINK = 20015;
inline constexpr int IDC_AUTOUPDATE_DISABLE = 20016;

class CAutoUpdateDlg : public QDialog {
    Q_OBJECT
public:
    // The link opens pageAddress; the host in it is what string 106 shows.
    CAutoUpdateDlg(const QString& pageAddress, const QString& host, QWidget* parent = nullptr);
    ~CAutoUpdateDlg() override;

    // Builds the dialog (once), then runs it through the dialog seam: IDOK or IDCANCEL.
    int DoModal();
    void OnInitDialog();

    CUrlLinkedStaticText* Link() const { return m_wndLink; }
    QCheckBox* DisableBox() const { return m_pDisable; }
    QPushButton* OkButton() const { return m_pOk; }

    // The notification choice OK took: 1 unless the box was checked.
    int m_nNotification = 1;

public slots:
    void accept() override;

private:
    CUrlLinkedStaticText* m_wndLink;
    QCheckBox* m_pDisable;
    QString m_strLinkText;
    QString m_strPageAddress;
    QString m_strHost;
    QLabel* m_pAvailable;
    QLabel* m_pAccess;
    QLabel* m_pClick;
    QPushButton* m_pOk;
    bool m_bInitialized = false;
};
