#pragma once

// The key-log view: the rich-edit view of the key-log document's current record. Key
// presses are characters in the device's key-top fonts, everything else is free text.
// The view keeps typing from ever taking a key font, undoes what typing overwrote, lets
// the user edit only in editor mode outside a play, and serves the main window's
// recording and playback messages (key positions, the play highlight, recorded keys).
#include "CharFormat.h"
#include "QueuedInput.h"
#include "documents/RichEditView.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

class CKeyTop;
class CommandRouter;
class CRtfClip;
class CTestKeyLogDoc;
class QMimeData;

class CTestKeyLogView : public RichEditView {
    Q_OBJECT
public:
    explicit CTestKeyLogView(QWidget* parent = nullptr);
    ~CTestKeyLogView() override;

    CTestKeyLogDoc* GetKeyLogDoc() const;

    void OnInitialUpdate() override;
    void OnActivateView(bool activate, View* activated, View* deactivated) override;

    // ---- editing rules --------------------------------------------------------------------
    // Editor mode and no play; recording does not prevent editing.
    bool CanEdit() const;
    // The colour for the main window's mode and state (0xC8D0D4 without one), applied
    // when it changed since the last view applied one, or when forced. Never a change
    // of the document.
    void UpdateBackColor(bool force);
    // Ends the typing run, so Undo no longer restores what typing replaced.
    void ResetTypingUndo() { m_bUndoSaved = false; }
    // The format typed text takes here: never a key font; the size in force stays.
    CharFormat GetTypingFormat();
    bool IsKeyFontFace(const CharFormat& format) const;
    bool IsKeyFontFace(const QString& face) const;
    static bool IsBlockedCtrlKey(int key);

    // ---- commands -------------------------------------------------------------------------
    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;
    void OnEditUndo();
    void OnEditRedo();

    // ---- the clipboard (CTestKeyLogViewClipboard.cpp) ------------------------------------
    // Copy: plain text with keys by name, HTML with keys in their key-top fonts, and the
    // rich text, as one clipboard content. Without a main window (or its device) only the
    // rich text.
    void OnEditCopy();
    // Paste of rich text (tables as tab-separated lines; spacing, highlighting and raised
    // or lowered text dropped; all black) or else text in the format typing would take.
    // One undo step.
    void OnEditPaste();
    enum class ClipboardOperation { Copy, Cut, Drag };
    // The selection as the control itself hands it over: its rich text and its
    // characters as they stand (UTF-8). A copy also keeps the rich text in m_KeptRtf
    // until the copy puts it on the clipboard.
    struct ClipboardData {
        QByteArray rtf;
        QByteArray text;
    };
    ClipboardData GetClipboardData(ClipboardOperation operation);
    // Whether data offers something a paste takes (rich text or text); the offered
    // formats go to the debug log first.
    bool QueryAcceptData(const QMimeData& data) const;
    void LogDataFormats(const QMimeData& data) const;
    // The selection's HTML (a whole "HTML Format" envelope) and plain text, both UTF-8;
    // both empty without a main window or device. std::bad_alloc when memory runs out.
    void MakeClipboardTexts(QByteArray* html, QByteArray* text);
    // The "HTML Format" envelope around a UTF-8 fragment; empty when the offsets would
    // not fit their eight digits.
    static QByteArray MakeCfHtml(QByteArrayView fragment);
    // The HTML font size digit of a height: 1 below 24 points, 4 below 48, else 7.
    static char HtmlFontSize(int twips);
    // Text into the hidden control in the format typing would take at the selection,
    // at the selection's size; paragraphs end at CR LF, LF and CR; NULs are dropped.
    void PasteTextWithCaretFormat(const QString& text, RichEdit& hidden);
    // What that text becomes after the scratch control's rich text is read back, made
    // without the round trip; none when the text or the formats need it.
    std::optional<RtfContent> PlainTextAsRead(const QString& text, RichEdit& hidden);
    // What Qt drags or offers as the X11 selection: the selection's rich text and text;
    // the clipboard and the kept rich text stay as they are.
    QMimeData* createMimeDataFromSelection() const override;

    // The edit bar's notices (KLN_SETFORMAT, KLN_GETFORMAT, NM_RETURN and the focus
    // notices); the result the bar gets.
    LRESULT OnEditBarNotify(int32_t code, CharFormat* format);
    void ApplyFormatToText(const CharFormat& format);

    // ---- recording and playback ----------------------------------------------------------
    // Rebuilds the key positions; their number.
    int CollectKeyPositions();
    // Every character black again, no play highlight; the undo buffer emptied.
    void ClearKeyHighlight();
    LRESULT OnKeyLogRecord(CKeyTop* key);
    LRESULT OnKeyLogPlay(CKeyTop* current, CKeyTop* next);
    LRESULT OnKeyLogMove(int32_t step);
    LRESULT OnKeyLogStart();
    LRESULT OnKeyLogEnd();
    // The colour a character shows in: the play highlight, else its own.
    COLORREF ShownColorAt(int position) const;
    // Mouse, then key input made before this call and still waiting is dropped: what the
    // user did during a long step never lands afterwards.
    void FlushInput() { QueuedInput::Flush(); }

    // For tests: forget what the class remembers across views.
    static void ResetLastBackColor();
    static void ResetClassState();

    uint16_t m_cfRtf = 0;
    uint16_t m_cfRtfNoObjs = 0;
    uint16_t m_cfHtml = 0;
    QByteArray m_KeptRtf;
    int32_t m_nCurKey = 0;
    int32_t m_nPrevCurKey = 0;
    int32_t m_nPrevNextKey = 0;
    bool m_bKeyPosValid = false;
    bool m_bSelfChange = false;
    // The format text typed next to key characters takes.
    CharFormat m_cfDefault;
    bool m_bInsertMode = true;
    std::vector<int32_t> m_arKeyPos;
    bool m_bRedoAllowed = false;
    bool m_bUndoSaved = false;
    int32_t m_nUndoStart = 0;
    int32_t m_nUndoEnd = 0;

protected:
    void customEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void OnChar(QKeyEvent* event);
    void OnEditChange();
    void OnEditCut();
    void OnEditClear();
    // Pastes the rich text, else the text, of data.
    void PasteFrom(const QMimeData& data);
    void InsertPasted(const RtfContent& content);
    CRtfClip* Clip() const;
    CommandRouter* MainRouter() const;
    void ScheduleCommandUpdate();
    void BeginTypingUndo(int32_t position);
    void SaveReplacedText(int32_t from, int32_t to);
    void RestoreReplacedText(int32_t from, int32_t to);
    // Face and character at a position; false for a paragraph end, NUL or a non-byte.
    bool CharAt(int position, QString* face, char* character) const;
    bool IsPlaying() const;
    void HighlightKey(int index, CKeyTop* key, QList<QTextEdit::ExtraSelection>& overlay, int* caret);
    bool IsKeyCharacterAt(int position) const;
};
