// options/: the options sheet and its pages. It includes its own headers and those of dataexchange/,
// messages/ and settings/ (RZ608/Layers.cmake); outside RZ608/ it builds on common/ and platform/.

#pragma once

// The options sheet: the screen-capture, key-log and spreadsheet pages on the user
// settings, with OK and Cancel. OK lets every page that was shown write back; Cancel
// (or closing) leaves every setting as it was.
#include <QDialog>
#include <array>

class COptionPage;
class CRZ608_Params;
class QDialogButtonBox;
class QTabWidget;

class COption : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kCaptionStringId = 135;

    // The settings are borrowed.
    explicit COption(CRZ608_Params* params, QWidget* parent = nullptr);
    ~COption() override;

    QTabWidget* Tabs() const { return m_pTabs; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }
    COptionPage* Page(int index) const;
    int PageCount() const { return int(m_pages.size()); }
    // Shows the page, opening it the first time.
    void SetActivePage(int index);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnPageChanged(int index);

    QTabWidget* m_pTabs;
    QDialogButtonBox* m_pButtons;
    std::array<COptionPage*, 3> m_pages{};
};
