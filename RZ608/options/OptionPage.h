#pragma once

// A page of the options sheet. The sheet calls OnInitDialog when the page is first
// shown and OnOK, when the sheet closes with OK, only for pages that were shown.
#include <QString>
#include <QWidget>
#include <cstdint>

class CRZ608_Params;
class QComboBox;
class QLabel;

class COptionPage : public QWidget {
    Q_OBJECT
public:
    // The settings are borrowed; without them the page shows defaults and writes nothing.
    COptionPage(uint32_t dialogId, CRZ608_Params* params, QWidget* parent = nullptr);
    ~COptionPage() override;

    uint32_t DialogId() const { return m_nDialogId; }
    // The caption (item 0 of the page's dialog texts).
    QString Caption() const;
    bool IsActivated() const { return m_bActivated; }
    // Runs OnInitDialog the first time.
    void Activate();

    virtual void OnInitDialog() = 0;
    virtual void OnOK() = 0;

protected:
    // A text of the page's dialog.
    QString Text(uint32_t item) const;
    QLabel* MakeLabel(uint32_t item);
    // The control's id, also as its object name.
    static void SetId(QWidget* control, int id);
    // A drop-down list with the texts of its items 0 .. count - 1.
    QComboBox* MakeList(int controlId, int count);

    CRZ608_Params* m_pParams;

private:
    uint32_t m_nDialogId;
    bool m_bActivated = false;
};
