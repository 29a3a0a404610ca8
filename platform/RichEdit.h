#pragma once

// The rich-edit control of this system: the operations the key log and the clipboard
// code ask of a rich text control, on a QTextDocument, with or without a QTextEdit
// showing it.
//
// Positions are the document's: a paragraph end takes one position and reads as "\r",
// and the length leaves out the end of the last paragraph. The selection is the
// QTextEdit's cursor, or the adapter's own cursor without a widget. Work on single
// characters or ranges never moves the selection; it uses detached cursors or walks the
// document's fragments.
//
// User-interface thread only.
#include "CharFormat.h"
#include "RtfContent.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QTextEdit>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LinearWrap;
class QTextBlock;
class QTextDocument;
class QTextFragment;

// The formats of a document's fragments as CharFormat, each of the document's formats
// converted once: a key log repeats a few formats many times.
class FragmentFormats {
public:
    explicit FragmentFormats(const CharFormat& defaults) : m_defaults(defaults) {}
    const CharFormat& Of(const QTextFragment& fragment);

private:
    CharFormat m_defaults;
    std::vector<std::pair<int, CharFormat>> m_converted;
};

class RichEdit : public QObject {
    Q_OBJECT
public:
    // Widgetless, on a document of its own (the clipboard's scratch control).
    RichEdit();
    // On the edit's document; the edit must outlive the adapter or be deleted with it.
    explicit RichEdit(QTextEdit* edit);
    // Widgetless, on a document someone else owns.
    explicit RichEdit(QTextDocument* document);
    ~RichEdit() override;

    QTextDocument* Document() const { return m_document; }
    QTextEdit* Edit() const { return m_edit; }

    // ---- text and selection -----------------------------------------------------------
    int GetTextLength() const;
    QString GetText() const { return GetTextRange(0, GetTextLength()); }
    QString GetTextRange(int from, int to) const;

    void GetSel(int& start, int& end) const;
    // (0, -1) selects everything; a negative start puts the caret at the end. The caret
    // ends at `end`.
    void SetSel(int start, int end);
    QString GetSelText() const;
    void SelectAll() { SetSel(0, -1); }
    // Deletes the selection (undoable).
    void Clear();
    // Qt drops a paragraph's laid-out lines one by one for each run of text taken out of
    // it: taking a selection of many runs out of a long row would cost its runs times its
    // lines. Before text in [from, to) goes, the lines of its paragraphs go at once; the
    // removal lays them out anew. Whatever then leaves the text as it was must lay them
    // out again with RelayOut.
    void ForgetLaidOutLines(int from, int to);
    void RelayOut(int from, int to);
    // Replaces the selection with text in the insertion-point format; "\r", "\n" and
    // "\r\n" end paragraphs. Undoable as one step, or not at all (which also empties the
    // undo buffer, as the control does).
    void ReplaceSel(const QString& text, bool canUndo = true);

    // ---- character and paragraph formats ----------------------------------------------
    // The range's format; a mask bit is cleared when its property varies over the range.
    // An empty range gives the format text typed there would take.
    CharFormat GetCharFormat(int from, int to) const;
    CharFormat GetSelectionCharFormat() const;
    // Only what the format's mask names changes. An empty selection sets the format of
    // the insertion point.
    void SetSelectionCharFormat(const CharFormat& format);
    void SetCharFormat(int from, int to, const CharFormat& format);
    void SetCharFormatAll(const CharFormat& format);
    // What text without formats of its own shows in, and font 0 of streamed-out RTF.
    CharFormat GetDefaultCharFormat() const { return m_default; }
    void SetDefaultCharFormat(const CharFormat& format);

    ParaFormat GetParaFormat() const;
    void SetParaFormat(const ParaFormat& format);

    // ---- rich text in and out ---------------------------------------------------------
    enum class StreamMode { Whole, Selection };
    // With text given, it also gets the streamed text, paragraph ends as "\r".
    QByteArray StreamOut(StreamMode mode, QString* text = nullptr) const;
    RtfContent ContentOf(int from, int to, bool endLastParagraph) const;

    struct StreamInResult {
        bool ok = false;
        int inserted = 0;       // characters, paragraph ends included
        int droppedObjects = 0; // objects and pictures left out
    };
    // Whole: replaces the document, as one layout, and empties the undo buffer; the
    // stream's last paragraph end is the document's own. Selection: replaces the
    // selection as one undo step; text after the stream's last paragraph end joins the
    // paragraph that follows. Unreadable input changes nothing.
    StreamInResult StreamIn(QByteArrayView rtf, StreamMode mode);
    // What StreamIn would insert; none for unreadable input.
    std::optional<RtfContent> ReadContent(QByteArrayView rtf) const;
    void InsertContent(const RtfContent& content, StreamMode mode);

    // How tall a shown text may grow. Qt's text layout never finishes a line placed lower
    // than about 8.39 million pixels (where an unpaged document's only page ends): the
    // edit would hang in its layout for good. So shown text stays within this height.
    static constexpr int kMostTextHeight = 8'000'000;
    // How many code units one character (what the caret steps over at once: a letter with
    // the accents and marks on it) may hold. Qt lays out and places the caret in such a
    // character in time that grows with its length for each of its code units: a letter
    // with 300,000 marks would take minutes to walk through. Real text stays far below.
    static constexpr qsizetype kMostInCharacter = 64;
    struct Room {
        bool fits = true;
        int mostLines = 0; // lines of the content's first format that kMostTextHeight holds
        // When a character would hold more than kMostInCharacter code units: that many.
        int mostInCharacter = 0;
        // Characters the measure laid out line by line, where its bounds left the answer
        // open; overBudget when the layout budget ran out before the answer was known.
        qsizetype laidOut = 0;
        bool overBudget = false;
    };
    // Whether the content in place of the selection keeps the text within kMostTextHeight
    // as the edit lays it out, at the width the text will have, and each character within
    // kMostInCharacter with the marks it joins on either side (always, without a widget:
    // nothing is laid out). The cost is linear in the content, and stops as soon as the
    // answer is known; the measure lays out at most layoutBudget characters line by line,
    // and past them answers no room, over budget.
    Room RoomFor(const RtfContent& content,
                 qsizetype layoutBudget = std::numeric_limits<qsizetype>::max()) const;

    // What keeps the edit's layout linear in its paragraphs' lengths; none without a widget.
    const LinearWrap* Wrapping() const { return m_wrap.get(); }

    // Faces whose characters are bytes (besides character set 2).
    void SetByteFacePredicate(ByteFacePredicate predicate) { m_isByteFace = std::move(predicate); }
    const ByteFacePredicate& ByteFaces() const { return m_isByteFace; }

    // ---- lines and scrolling -----------------------------------------------------------
    // The visual line of a position, wrapped lines counted.
    int LineFromChar(int position) const;
    int GetLineCount() const;
    int GetFirstVisibleLine() const;
    void ScrollToLine(int line);
    void LineScroll(int lines) { ScrollToLine(GetFirstVisibleLine() + lines); }
    // Off: nothing is painted until it is switched on again; on: one repaint, the scroll
    // position as it stood.
    void SetRedraw(bool on);

    // ---- modified flag and undo ---------------------------------------------------------
    // Set by every change of text or format, undo and redo included; cleared only here.
    bool GetModify() const { return m_modified; }
    void SetModify(bool modified) { m_modified = modified; }
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    void EmptyUndoBuffer();

    // ---- the widget ---------------------------------------------------------------------
    void SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor() const { return m_background; }
    void SetOverwriteMode(bool overwrite);
    bool IsOverwriteMode() const;
    void HideCaret();
    void ShowCaret();
    bool IsCaretHidden() const { return m_caretHidden; }
    // Most characters ReplaceSel lets the text grow to.
    void LimitText(int limit) { m_limit = limit > 0 ? limit : kNoLimit; }
    int GetLimitText() const { return m_limit; }

    static constexpr int kNoLimit = 0x7FFFFFFF;

private:
    void Attach();
    QTextCursor Cursor() const;
    void SetCursor(const QTextCursor& cursor);
    QTextCursor RangeCursor(int from, int to) const;
    int Clamp(int position) const;
    // How the format's face is shaped: key tops not at all.
    QFont::StyleStrategy ShapingOf(const CharFormat& format) const;
    // Qt's form of what the format's mask names, and how the face's text is shaped.
    void ApplyToQt(const CharFormat& format, QTextCharFormat& target) const;
    void ApplyToFragments(int from, int to, const CharFormat& format);
    // Drops the laid-out lines of every paragraph laid out in many; whether any did.
    bool ForgetLongParagraphsLines();
    void InsertText(QTextCursor& cursor, const QString& text);
    void ApplyDefaultToDocument();
    void SyncLineCounts(const QTextBlock& upTo) const;

    std::unique_ptr<QTextDocument> m_ownDocument;
    QTextDocument* m_document = nullptr;
    QPointer<QTextEdit> m_edit;
    QTextCursor m_cursor; // the selection without a widget
    CharFormat m_default;
    ByteFacePredicate m_isByteFace;
    bool m_modified = false;
    COLORREF m_background = RGB(255, 255, 255);
    bool m_overwrite = false;
    bool m_caretHidden = false;
    int m_caretWidth = 1;
    int m_limit = kNoLimit;
    // Blocks before this one carry their laid-out line counts (see SyncLineCounts).
    mutable int m_lineCountsValid = 0;
    qreal m_layoutWidth = -1;
    // What the edit lays out stays linear in each paragraph's length.
    std::unique_ptr<LinearWrap> m_wrap;
};
