#pragma once

// The main window's edit bar: Add record, Delete record and Insert Pause, a face combo
// and a size combo that edit the character format of the key-log view's selection, and
// a record combo that switches and renames the active key log's records. The bar never
// touches the view: it sends notices to its owner (the first parent that is a
// KeyLogBarOwner), which hands them to the active key-log view. The combos are enabled
// only while a key-log view is active, in editor mode, outside a play.
#include "CharFormat.h"
#include "WinTypes.h"
#include "base/RZToolBar.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

class CFontComboBox;
class CKeyLogComboBox;
class CKeyLogFontDesc;
class CSubLogComboBox;

// Who hears the edit bar's notices: NM_SETFOCUS and NM_KILLFOCUS when the face or size
// combo gains or loses the focus, NM_RETURN when the focus goes back to the view,
// KLN_SETFORMAT (apply the format) and KLN_GETFORMAT (fill it with the selection's).
class KeyLogBarOwner {
public:
    virtual ~KeyLogBarOwner() = default;
    virtual LRESULT OnEditBarNotify(int32_t code, CharFormat* format) = 0;
};

class CKeyLogBar : public CRZToolBar {
    Q_OBJECT
public:
    // Control ids of the combos.
    static constexpr uint32_t kFontComboId = 35054;
    static constexpr uint32_t kSizeComboId = 35055;
    static constexpr uint32_t kRecordComboId = 35063;
    // Sizes sent to the view, in twips (1 to 1638 points).
    static constexpr int kMinTwips = 20;
    static constexpr int kMaxTwips = 32760;

    explicit CKeyLogBar(QWidget* parent = nullptr);
    ~CKeyLogBar() override;

    // Buttons, combos and the face list; false when a part cannot be made (no command
    // router in the parent). The style is the platform's and has no meaning here.
    bool Create(QWidget* parent, uint32_t style, uint32_t id);

    // The combos' state for the main window's mode and state; the view's face and size
    // shown unless the face or size combo is being edited.
    void OnUpdateCmdUI();
    void SyncFromView();
    LRESULT NotifyOwner(int32_t code);
    LRESULT NotifyFormat(CharFormat& format);

    // The size combo's text in twips: -1 for no text, -2 for text that is no number,
    // 0 for a negative number, INT_MAX for one too large. Blind to the user's locale.
    int GetSizeTwips() const;
    static int GetSizeTwips(QStringView text);
    // Twips as points rounded to half points ("10.5", "12"); empty for a negative value.
    static QString FormatSize(int twips);

    void FillFontList();
    void AddFont(const QString& family);
    void FillSizeList();

    // Notifications of the combos.
    void OnFontKillFocus();
    void OnSizeKillFocus();
    void OnComboSetFocus();
    void OnComboCloseUp();
    void OnRecordDropDown();
    void OnRecordCloseUp();
    void OnRecordKillFocus();

    // What the combos report: their list opens or closes, Enter, Tab.
    void OnDropDown(CKeyLogComboBox* combo);
    void OnCloseUp(CKeyLogComboBox* combo);
    void OnComboEnter(CKeyLogComboBox* combo);
    void FocusNextCombo(CKeyLogComboBox* combo);

    CFontComboBox* m_wndFontCombo = nullptr;
    CKeyLogComboBox* m_wndSizeCombo = nullptr;
    CSubLogComboBox* m_wndRecordCombo = nullptr;
    int m_nAveCharWidth = 0;
    int m_nCharHeight = 0;
    // The faces found, only while the list is being built.
    std::vector<std::unique_ptr<CKeyLogFontDesc>> m_arFontDescs;
    int m_nTwips = 0;

private:
    KeyLogBarOwner* Owner() const;
    // One OnUpdateCmdUI for any number of requests before it runs.
    void ScheduleUpdateCmdUI();
    void OnFocusChanged(QWidget* old, QWidget* now);

    bool m_bUpdateQueued = false;
};
