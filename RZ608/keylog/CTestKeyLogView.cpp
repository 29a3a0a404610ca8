/*
 * Implements the key-log editor view. It sets the default typing format, blocks drops and middle
 * clicks, refuses edits unless the host is in editor mode and not playing, and routes edit
 * commands through the main window's CommandRouter. Typing, overwrite and recorded keys share one
 * undo run: the frame's scratch control collects the text each step replaces, and Undo streams it
 * back over the run from m_nUndoStart to m_nUndoEnd. Recording and playback arrive as app messages
 * in customEvent. Play walks cached key-glyph positions and colours keys through an
 * extra-selection overlay, leaving the document's modified flag unchanged.
 */
#include "CTestKeyLogView.h"

#include "AppMessage.h"
#include "CKeyTop.h"
#include "CRtfClip.h"
#include "CTestKeyLogDoc.h"
#include "CTestKeyLogFrame.h"
#include "Clipboard.h"
#include "ClipboardFormats.h"
#include "CommandRouter.h"
#include "KeyLogHost.h"
#include "RZDevice.h"
#include "RZMessages.h"
#include "ResourceModule.h"
#include "base/CommandIds.h"
#include "documents/DocumentTexts.h"
#include "documents/WaitCursor.h"
#include "messages/CpxMessageBox.h"
#include "settings/RZ608_Params.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>

namespace {

// Means that no background has been applied yet. Setting g_lastBackColor to this makes the next
// UpdateBackColor apply its colour even when not forced.
constexpr COLORREF kNoColor = 0xFF000000;
// Used only when there is no host to supply the key-log background.
constexpr COLORREF kDefaultBackColor = 0xC8D0D4;
constexpr int32_t kDefaultHeight = 480; // 24 points
constexpr int kPrintMarginTwips = 720;

// The message shown by OnKeyLogStart when no key lies at or after the caret.
constexpr int kNoMoreDataMessage = 26;
// The bit of the device params' mode flag that makes CollectKeyPositions scan every face and judge
// glyphs with IsKeyGlyphEx.
constexpr uint32_t kModeFlagAutoTest = 0x1;

// Shared by all key-log views, so a background that one view has applied is skipped by the next
// view unless forced; ResetClassState clears it.
COLORREF g_lastBackColor = kNoColor;
// Written after each play step with the first visible line; ResetClassState sets it back to -1.
int g_lastHighlightFirstLine = -1;
// The document last announced, forgotten when it goes away so a new document at the
// same address is announced again.
QPointer<QObject> g_lastAnnounced;

// QTextDocument reports block ends as U+2029, while text taken from ranges may hold CR or LF, so
// all three count as a paragraph end.
bool IsParagraphEnd(QChar c)
{
    return c == QChar::ParagraphSeparator || c == u'\r' || c == u'\n';
}

// A format with no family, or with an empty family list, takes the caller's default face;
// otherwise the first family is used.
QString FaceOf(const QTextCharFormat& format, const QString& defaultFace)
{
    if (!format.hasProperty(QTextFormat::FontFamilies))
        return defaultFace;
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? defaultFace : families.first();
}

// A format with no foreground counts as black (0). COLORREF keeps red in the low byte, so
// QColor(255, 0, 0) gives 0x0000FF.
COLORREF ColorOf(const QTextCharFormat& format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return 0;
    const QColor c = format.foreground().color();
    return RGB(c.red(), c.green(), c.blue());
}

// The inverse of ColorOf's packing: the low byte is red, the next is green, the third is blue, and
// the top byte is ignored.
QColor ToQColor(COLORREF color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The ids this view claims through HasCommandHandler. OnUpdateCommand and OnCommand each answer
// every one of these, and only these.
const std::vector<uint32_t>& EditCommands()
{
    static const std::vector<uint32_t> ids = {Cmd::EditUndo,     Cmd::EditRedo,      Cmd::EditCut,
                                              Cmd::EditCopy,     Cmd::EditPaste,     Cmd::EditClear,
                                              Cmd::EditClearAll, Cmd::EditSelectAll, Cmd::EditFind,
                                              Cmd::EditReplace,  Cmd::FilePrint,     Cmd::FilePrintPreview};
    return ids;
}

} // namespace

// ---- creation ---------------------------------------------------------------------------------

CTestKeyLogView::CTestKeyLogView(QWidget* parent) : RichEditView(parent)
{
    m_cfRtf = uint16_t(ClipboardFormat::RichText);
    // The form without objects is the same RTF here: key logs hold no objects.
    m_cfRtfNoObjs = uint16_t(ClipboardFormat::RichText);
    m_cfHtml = uint16_t(ClipboardFormat::Html);

    // Drops are refused on both the widget and its viewport, because the viewport is what receives
    // drag events. The filter installed next also catches any that still arrive there.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    viewport()->installEventFilter(this);
    QueuedInput::Watch();
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(4);

    // This returns at once while no document is attached; OnInitialUpdate applies the colour again
    // once one is.
    UpdateBackColor(true);
    RichEdit& edit = GetRichEditCtrl();
    // The first default sets the resource face, size, colour and charset. m_cfDefault is then
    // built from the control's result, with bold, italic, underline and strikeout added to the
    // mask and cleared, and applied as the final default.
    CharFormat format;
    format.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
    format.yHeight = kDefaultHeight;
    format.crTextColor = 0;
    format.bCharSet = ANSI_CHARSET;
    format.SetFaceName(ResourceModule::LoadString(DocStringId::KeyLogFace));
    edit.SetDefaultCharFormat(format);

    m_cfDefault = edit.GetDefaultCharFormat();
    m_cfDefault.dwMask =
        CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    m_cfDefault.dwEffects = 0;
    m_cfDefault.crTextColor = 0;
    m_cfDefault.yHeight = kDefaultHeight;
    m_cfDefault.bCharSet = ANSI_CHARSET;
    edit.SetDefaultCharFormat(m_cfDefault);
    // The setup above leaves both the control's modified state and the typing run clear.
    edit.SetModify(false);
    m_bUndoSaved = false;

    // OnEditChange drops the cached key positions whenever the text changes, except during the
    // view's own marked changes.
    connect(this, &QTextEdit::textChanged, this, &CTestKeyLogView::OnEditChange);
    // Undo, Cut, Copy and the others change their state with the text and the selection;
    // the main window's buttons follow (one update however many changes come at once).
    connect(this, &QTextEdit::textChanged, this, &CTestKeyLogView::ScheduleCommandUpdate);
    connect(this, &QTextEdit::selectionChanged, this, &CTestKeyLogView::ScheduleCommandUpdate);
    // The edit bar shows the face and size at the caret.
    connect(this, &QTextEdit::cursorPositionChanged, this, &CTestKeyLogView::ScheduleCommandUpdate);
}

void CTestKeyLogView::ScheduleCommandUpdate()
{
    // With no router (the view is not inside the main window), there is nothing to update.
    if (CommandRouter* router = MainRouter())
        router->ScheduleUpdate();
}

CTestKeyLogView::~CTestKeyLogView() = default;

CTestKeyLogDoc* CTestKeyLogView::GetKeyLogDoc() const
{
    // This is null when the view has no document, or has one of another type; callers treat that
    // as nothing to do.
    return dynamic_cast<CTestKeyLogDoc*>(GetDocument());
}

void CTestKeyLogView::ResetLastBackColor()
{
    // Makes the next UpdateBackColor in any view apply its colour even if unchanged.
    g_lastBackColor = kNoColor;
}

void CTestKeyLogView::ResetClassState()
{
    // Also forgets the announced document, so the next activation announces it again.
    g_lastBackColor = kNoColor;
    g_lastHighlightFirstLine = -1;
    g_lastAnnounced = nullptr;
}

void CTestKeyLogView::OnInitialUpdate()
{
    RichEditView::OnInitialUpdate();
    // Print margins are kept as data only: printing is never enabled here.
    (void)kPrintMarginTwips;
    // The document now exists, so the background is applied for real. m_cfDefault is then taken
    // from the control's default as it now stands.
    UpdateBackColor(true);
    m_cfDefault = GetRichEditCtrl().GetDefaultCharFormat();
    // Keys recorded before the key log is first saved or opened take the key faces'
    // treatment too.
    GetRichEditCtrl().SetByteFacePredicate([this](const QString& face) { return IsKeyFontFace(face); });
}

void CTestKeyLogView::OnActivateView(bool activate, View* activated, View* deactivated)
{
    // Hides the caret before the base activation, so it does not flash over the playing text.
    if (IsPlaying())
        GetRichEditCtrl().HideCaret();
    RichEditView::OnActivateView(activate, activated, deactivated);
    CTestKeyLogDoc* document = GetKeyLogDoc();
    // The host hears WM_APP_KEY_LOG_UPDATE only when the activated document differs from the last
    // one announced. Reactivating the same document sends nothing; switching between two documents
    // sends one message per switch.
    if (!activate || !document || g_lastAnnounced == document)
        return;
    if (KeyLogHost* host = KeyLogHostOf())
        host->SendAppMessage(WM_APP_KEY_LOG_UPDATE, WPARAM(document), 0);
    g_lastAnnounced = document;
}

// ---- rules --------------------------------------------------------------------------------------

bool CTestKeyLogView::IsPlaying() const
{
    KeyLogHost* host = KeyLogHostOf();
    // With no host, nothing counts as playing.
    return host && host->IsPlaying();
}

bool CTestKeyLogView::CanEdit() const
{
    KeyLogHost* host = KeyLogHostOf();
    // With no host, editing is refused, so every editing path returns early.
    return host && host->IsEditorMode() && !host->IsPlaying();
}

bool CTestKeyLogView::IsKeyFontFace(const QString& face) const
{
    KeyLogHost* host = KeyLogHostOf();
    CRZDevice* device = host ? host->GetDevice() : nullptr;
    // An empty face is never a key face. The face reaches the device as Latin-1 bytes.
    return device && !face.isEmpty() && device->IsKeyFont(face.toLatin1().constData());
}

bool CTestKeyLogView::IsKeyFontFace(const CharFormat& format) const
{
    return IsKeyFontFace(format.FaceName());
}

// Ctrl with any of these keys is dropped by keyPressEvent, even in editor mode, before the
// standard shortcuts are matched. Ctrl+A, for example, never reaches the SelectAll entry there and
// works only through the main window's accelerator.
bool CTestKeyLogView::IsBlockedCtrlKey(int key)
{
    switch (key) {
    case Qt::Key_Equal:
    case Qt::Key_Plus:
    case Qt::Key_Comma:
    case Qt::Key_Period:
    case Qt::Key_R:
    case Qt::Key_E:
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_5:
    case Qt::Key_Insert:
    case Qt::Key_I:
    case Qt::Key_J:
    case Qt::Key_M:
    case Qt::Key_L:
    case Qt::Key_A:
        return true;
    default:
        return false;
    }
}

void CTestKeyLogView::UpdateBackColor(bool force)
{
    // Without a document there is no modified flag to protect, so nothing is applied.
    CTestKeyLogDoc* document = GetKeyLogDoc();
    if (!document)
        return;
    KeyLogHost* host = KeyLogHostOf();
    const COLORREF color = host ? host->GetKeyLogBackColor() : kDefaultBackColor;
    // A colour equal to the last one applied, by any view, is skipped unless forced.
    if (color == g_lastBackColor && !force)
        return;
    // The document's modified flag is saved and put back, so a colour change never marks the key
    // log as changed. m_bSelfChange keeps OnEditChange from dropping the key positions.
    m_bSelfChange = true;
    const bool modified = document->IsModified();
    GetRichEditCtrl().SetBackgroundColor(color);
    viewport()->update();
    g_lastBackColor = color;
    document->SetModifiedFlag(modified);
    m_bSelfChange = false;
}

// A selection in an ordinary face lends its own format. At a key face with a bare caret, the
// character after the caret lends its format if it is neither a paragraph end nor a key face. For
// example, with the caret between a key glyph and "a", "a"'s format is used. Every other case
// falls back to m_cfDefault.
CharFormat CTestKeyLogView::GetTypingFormat()
{
    RichEdit& edit = GetRichEditCtrl();
    CharFormat result = m_cfDefault;
    const CharFormat selection = edit.GetSelectionCharFormat();
    if (selection.dwMask & CFM_FACE) {
        if (!IsKeyFontFace(selection)) {
            result = selection;
        } else {
            int start = 0, end = 0;
            edit.GetSel(start, end);
            if (start == end && start < edit.GetTextLength() &&
                !IsParagraphEnd(edit.GetTextRange(start, start + 1).front())) {
                const CharFormat after = edit.GetCharFormat(start, start + 1);
                if ((after.dwMask & CFM_FACE) && !IsKeyFontFace(after))
                    result = after;
            }
        }
    }
    // Size is left out, so typed text keeps the size already at the caret.
    result.dwMask &= ~CFM_SIZE;
    return result;
}

void CTestKeyLogView::OnEditChange()
{
    // Only user edits invalidate the key positions; the view's own marked changes leave them
    // valid.
    if (!m_bSelfChange)
        m_bKeyPosValid = false;
}

// ---- the typing run -------------------------------------------------------------------------

CRtfClip* CTestKeyLogView::Clip() const
{
    // Null when the view's frame is not a key-log frame; every undo-run helper then does nothing.
    auto* frame = dynamic_cast<CTestKeyLogFrame*>(GetParentFrame());
    if (!frame)
        return nullptr;
    CRtfClip& clip = frame->m_RtfClip;
    // Creates the scratch control if the frame has not created it yet.
    if (!clip.IsCreated())
        clip.Create(frame);
    return &clip;
}

// Starts a new typing run at position by emptying the scratch control. The control is given the
// view's byte-face predicate, so RTF streamed between the two is read by the same rule.
void CTestKeyLogView::BeginTypingUndo(int32_t position)
{
    if (CRtfClip* clip = Clip()) {
        clip->m_wndEdit->SetByteFacePredicate(GetRichEditCtrl().ByteFaces());
        clip->m_wndEdit->SelectAll();
        clip->m_wndEdit->Clear();
    }
    m_bUndoSaved = true;
    // The run is empty: it starts and ends at position.
    m_nUndoStart = m_nUndoEnd = position;
}

// Appends [from, to) as RTF at the scratch control's end (SetSel(-1, -1)), leaving the user's
// selection as it was. Successive overwrites in one run therefore add up in order. Overwriting
// "ab" one key at a time saves "a" and then "b".
void CTestKeyLogView::SaveReplacedText(int32_t from, int32_t to)
{
    CRtfClip* clip = Clip();
    // An empty range has nothing to save.
    if (from == to || !clip)
        return;
    RichEdit& edit = GetRichEditCtrl();
    int start = 0, end = 0;
    edit.GetSel(start, end);
    edit.SetSel(from, to);
    const QByteArray rtf = CRtfClip::StreamOut(edit, true);
    edit.SetSel(start, end);
    clip->m_wndEdit->SetSel(-1, -1);
    CRtfClip::StreamIn(*clip->m_wndEdit, rtf, false);
}

// Puts the run [from, to) back to the saved text. When nothing was saved, the run is only cleared,
// which undoes a pure insertion. For example, "xy" typed at 5 in insert mode leaves the scratch
// empty, so 5 to 7 is cleared.
void CTestKeyLogView::RestoreReplacedText(int32_t from, int32_t to)
{
    CRtfClip* clip = Clip();
    // Without an open run, the scratch text does not belong to this range.
    if (!m_bUndoSaved || !clip)
        return;
    RichEdit& hidden = *clip->m_wndEdit;
    int n = hidden.GetTextLength();
    // A trailing paragraph end of the scratch text is its own, not replaced text.
    if (n > 0 && IsParagraphEnd(hidden.GetTextRange(n - 1, n).front()))
        --n;
    hidden.SetSel(0, n);
    const QByteArray rtf = CRtfClip::StreamOut(hidden, true);
    RichEdit& edit = GetRichEditCtrl();
    edit.SetSel(from, to);
    if (n == 0)
        edit.Clear();
    else
        CRtfClip::StreamIn(edit, rtf, false);
}

// ---- keys ------------------------------------------------------------------------------------

bool CTestKeyLogView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Combinations with Ctrl or Alt belong to the main window's accelerators, which
        // route to this view's command handlers; a combination no action carries comes
        // back as a key press and meets the editing rules there.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            // A disabled action's shortcut does not fire: the states must be those of
            // now, not of the last update pass, when the accelerator is looked up.
            if (CommandRouter* router = MainRouter())
                router->UpdateAll();
            event->ignore();
            return false;
        }
    }
    return RichEditView::event(event);
}

void CTestKeyLogView::keyPressEvent(QKeyEvent* event)
{
    // The event is accepted first, so a refused key is not passed on to a parent widget.
    event->accept();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && IsBlockedCtrlKey(event->key()))
        return;
    // Outside editor mode, or while playing, every remaining key is swallowed, including caret
    // movement.
    if (!CanEdit())
        return;

    // The standard editing shortcuts go through the view's own commands and their rules.
    struct Standard {
        QKeySequence::StandardKey key;
        uint32_t id;
    };
    static const Standard standards[] = {
        {QKeySequence::Undo, Cmd::EditUndo},   {QKeySequence::Redo, Cmd::EditRedo},
        {QKeySequence::Cut, Cmd::EditCut},     {QKeySequence::Copy, Cmd::EditCopy},
        {QKeySequence::Paste, Cmd::EditPaste}, {QKeySequence::SelectAll, Cmd::EditSelectAll},
    };
    // A matched shortcut runs only if its current update state enables it, and either way the key
    // stops here.
    for (const Standard& standard : standards) {
        if (event->matches(standard.key)) {
            CommandUi ui;
            if (OnUpdateCommand(standard.id, ui) && ui.enabled)
                OnCommand(standard.id);
            return;
        }
    }

    // Only a bare Insert (the keypad flag is allowed) toggles. m_bInsertMode true means insert, so
    // overwrite mode is set to its inverse.
    if (event->key() == Qt::Key_Insert && !(event->modifiers() & ~Qt::KeypadModifier)) {
        m_bInsertMode = !m_bInsertMode;
        setOverwriteMode(!m_bInsertMode);
        // The main window's insert/overwrite pane follows at its next update.
        if (CommandRouter* router = MainRouter())
            router->ScheduleUpdate();
        return;
    }

    // Printable text, tab, CR and LF go to OnChar so they join the typing run. Only Ctrl is
    // excluded, so Alt with text also goes there.
    const QString text = event->text();
    const bool isText = !ctrl && !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c == u'\t' || c == u'\r' || c == u'\n';
    });
    if (isText) {
        OnChar(event);
        return;
    }
    // Escape is swallowed in editor mode.
    if (event->key() == Qt::Key_Escape)
        return;

    RichEdit& edit = GetRichEditCtrl();
    // Backspace and Delete empty the control's undo history. Backspace also ends the typing run,
    // and any other key that shortens the text ends it below.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        edit.EmptyUndoBuffer();
    if (event->key() == Qt::Key_Backspace)
        m_bUndoSaved = false;
    const int before = edit.GetTextLength();
    int start = 0, end = 0;
    edit.GetSel(start, end);
    // A key that takes the selection out (or types over it) removes it run by run; one
    // that types nothing and deletes nothing (moving, extending) leaves the lines be.
    const bool mayRemove =
        !event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (start != end && mayRemove)
        edit.ForgetLaidOutLines(start, end);
    RichEditView::keyPressEvent(event);
    // Any change in length ends redo. A shrink also ends the run, because the run's range no
    // longer matches the text.
    const int after = edit.GetTextLength();
    // The key changed nothing, so the lines forgotten before it are laid out again.
    if (start != end && mayRemove && after == before)
        edit.RelayOut(start, end);
    if (after != before)
        m_bRedoAllowed = false;
    if (after < before)
        m_bUndoSaved = false;
}

void CTestKeyLogView::OnChar(QKeyEvent* event)
{
    // A view with neither a frame nor a parent widget drops the character.
    if (!GetParentFrame() && !parentWidget())
        return;
    RichEdit& edit = GetRichEditCtrl();
    int start = 0, end = 0;
    edit.GetSel(start, end);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (start == end) {
        // A caret away from the run's end starts a new run there.
        if (start != m_nUndoEnd)
            m_bUndoSaved = false;
        if (!m_bUndoSaved)
            BeginTypingUndo(start);
        // Overwrite never replaces a paragraph end, so there is nothing to keep there.
        if (!m_bInsertMode && start < edit.GetTextLength() &&
            !IsParagraphEnd(edit.GetTextRange(start, start + 1).front()))
            SaveReplacedText(start, start + 1);
    } else {
        // Typing over a selection always starts a new run that holds the selection's text.
        BeginTypingUndo(start);
        SaveReplacedText(start, end);
    }

    const CharFormat current = edit.GetSelectionCharFormat();
    // When the caret sits in a key face, or the selection mixes faces, the typing format is
    // applied first, so the new character is not typed in a key face.
    if (!(current.dwMask & CFM_FACE) || IsKeyFontFace(current)) {
        const CharFormat typing = GetTypingFormat();
        edit.SetSelectionCharFormat(typing);
    }
    RichEditView::keyPressEvent(event);
    edit.GetSel(start, end);
    // The run reaches wherever the caret lands. Enter closes the run, so the next character starts
    // a new one.
    m_nUndoEnd = end;
    if (enter)
        m_bUndoSaved = false;
    m_bRedoAllowed = false;
}

void CTestKeyLogView::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text is refused the same way as keys when editing is not allowed.
    if (!CanEdit()) {
        event->accept();
        return;
    }
    RichEditView::inputMethodEvent(event);
    // A committed composition is not held in the scratch control, so it ends the run and redo.
    if (!event->commitString().isEmpty()) {
        m_bUndoSaved = false;
        m_bRedoAllowed = false;
    }
}

void CTestKeyLogView::mousePressEvent(QMouseEvent* event)
{
    // Middle clicks are dropped here as well as in the viewport filter.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    RichEditView::mousePressEvent(event);
    // A click would show the caret again, so it is hidden while playing.
    if (IsPlaying())
        GetRichEditCtrl().HideCaret();
}

void CTestKeyLogView::focusInEvent(QFocusEvent* event)
{
    RichEditView::focusInEvent(event);
    if (IsPlaying())
        GetRichEditCtrl().HideCaret();
}

void CTestKeyLogView::focusOutEvent(QFocusEvent* event)
{
    // The caret is hidden whenever focus leaves, whether or not a key log is playing.
    GetRichEditCtrl().HideCaret();
    RichEditView::focusOutEvent(event);
}

// ---- drops and the clipboard ---------------------------------------------------------------------

void CTestKeyLogView::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void CTestKeyLogView::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void CTestKeyLogView::dropEvent(QDropEvent* event)
{
    event->ignore();
}

bool CTestKeyLogView::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport, not the widget, receives drag and mouse events, so they are filtered here.
    // Swallowing a middle press or release stops the base class from acting on it.
    if (watched == viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
                return true;
            break;
        default:
            break;
        }
    }
    return RichEditView::eventFilter(watched, event);
}

// ---- commands -----------------------------------------------------------------------------------

bool CTestKeyLogView::HasCommandHandler(uint32_t id) const
{
    const auto& ids = EditCommands();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool CTestKeyLogView::OnUpdateCommand(uint32_t id, CommandUi& ui)
{
    RichEdit& edit = const_cast<CTestKeyLogView*>(this)->GetRichEditCtrl();
    int start = 0, end = 0;
    edit.GetSel(start, end);
    const bool canEdit = CanEdit();
    switch (id) {
    case Cmd::EditUndo:
        // Undo and Redo exclude each other: after an undo only Redo is offered, and every edit
        // path clears m_bRedoAllowed.
        ui.enabled = edit.CanUndo() && !m_bRedoAllowed && canEdit;
        return true;
    case Cmd::EditRedo:
        ui.enabled = m_bRedoAllowed && canEdit;
        return true;
    case Cmd::EditCut:
    case Cmd::EditCopy:
    case Cmd::EditClear:
        // Cut, Copy and Clear need a non-empty selection.
        ui.enabled = canEdit && start != end;
        return true;
    case Cmd::EditPaste: {
        // HTML alone pastes nothing, but the paste says why.
        const QMimeData* data = CurrentClipboardBackend().Content();
        ui.enabled = canEdit && data &&
                     (HasClipboardFormat(*data, ClipboardFormat::RichText) ||
                      HasClipboardFormat(*data, ClipboardFormat::Text) ||
                      HasClipboardFormat(*data, ClipboardFormat::UnicodeText) ||
                      HasClipboardFormat(*data, ClipboardFormat::Html));
        return true;
    }
    case Cmd::EditSelectAll:
        // Select All needs text to select.
        ui.enabled = canEdit && edit.GetTextLength() > 0;
        return true;
    case Cmd::FilePrint:
    case Cmd::FilePrintPreview:
        ui.enabled = false;
        return true;
    // These are enabled even when editing is refused. OnCommand clears all text without checking
    // CanEdit, and Find and Replace do nothing.
    case Cmd::EditClearAll:
    case Cmd::EditFind:
    case Cmd::EditReplace:
        ui.enabled = true;
        return true;
    default:
        return false;
    }
}

bool CTestKeyLogView::OnCommand(uint32_t id)
{
    RichEdit& edit = GetRichEditCtrl();
    switch (id) {
    case Cmd::EditUndo:
        OnEditUndo();
        return true;
    case Cmd::EditRedo:
        OnEditRedo();
        return true;
    case Cmd::EditCut:
        OnEditCut();
        return true;
    case Cmd::EditCopy:
        OnEditCopy();
        return true;
    case Cmd::EditPaste:
        OnEditPaste();
        return true;
    case Cmd::EditClear:
        OnEditClear();
        return true;
    case Cmd::EditClearAll:
        edit.SelectAll();
        edit.Clear();
        return true;
    case Cmd::EditSelectAll:
        // Select All acts only while editing is allowed.
        if (CanEdit())
            edit.SelectAll();
        return true;
    case Cmd::EditFind:
    // Claimed so the router stops here, but these do nothing.
    case Cmd::EditReplace:
    case Cmd::FilePrint:
    case Cmd::FilePrintPreview:
        return true;
    default:
        return false;
    }
}

void CTestKeyLogView::OnEditCut()
{
    if (!CanEdit())
        return;
    // The cut text is not saved in the scratch control, so the run ends.
    m_bUndoSaved = false;
    OnEditCopy();
    GetRichEditCtrl().Clear();
    m_bRedoAllowed = false;
}

void CTestKeyLogView::OnEditClear()
{
    if (!CanEdit())
        return;
    m_bUndoSaved = false;
    GetRichEditCtrl().Clear();
    m_bRedoAllowed = false;
}

void CTestKeyLogView::OnEditUndo()
{
    if (!CanEdit())
        return;
    RichEdit& edit = GetRichEditCtrl();
    // With a run open, undo swaps the run back to its saved text. Otherwise the control's own undo
    // runs, and any selection it leaves collapses to its start.
    if (m_bUndoSaved) {
        RestoreReplacedText(m_nUndoStart, m_nUndoEnd);
    } else {
        edit.Undo();
        int start = 0, end = 0;
        edit.GetSel(start, end);
        if (start != end)
            edit.SetSel(start, start);
    }
    viewport()->update();
    FlushInput();
    // Either way, Redo becomes the offered command and Undo is disabled.
    m_bRedoAllowed = true;
}

void CTestKeyLogView::OnEditRedo()
{
    if (!CanEdit())
        return;
    RichEdit& edit = GetRichEditCtrl();
    // While a run is still open, the last change is OnEditUndo's restore, so Redo asks the control
    // to undo it. Otherwise the control's own redo runs.
    if (m_bUndoSaved)
        edit.Undo();
    else
        edit.Redo();
    int start = 0, end = 0;
    edit.GetSel(start, end);
    // The caret goes to the end of whatever is now selected.
    edit.SetSel(end, end);
    m_bRedoAllowed = false;
}

CommandRouter* CTestKeyLogView::MainRouter() const
{
    // The main window's command router is its child; the view sits inside that window.
    QWidget* main = window();
    return main ? main->findChild<CommandRouter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void CTestKeyLogView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    CommandRouter* router = MainRouter();
    // With no router there are no actions to offer, so no menu opens.
    if (!router)
        return;
    QMenu menu(this);
    const uint32_t ids[] = {Cmd::EditUndo,  Cmd::EditRedo,  Cmd::EditCut,      Cmd::EditCopy,
                            Cmd::EditPaste, Cmd::EditClear, Cmd::EditSelectAll};
    // Each action is refreshed just before the menu shows, so its state is current. The actions
    // belong to the router, so choosing one runs the command there.
    for (uint32_t id : ids) {
        router->UpdateCommand(id);
        menu.addAction(router->Action(id));
    }
    menu.exec(event->globalPos());
}

// ---- the edit bar -----------------------------------------------------------------------------

LRESULT CTestKeyLogView::OnEditBarNotify(int32_t code, CharFormat* format)
{
    RichEdit& edit = GetRichEditCtrl();
    switch (code) {
    case int32_t(KLN_GETFORMAT):
        // A null format pointer answers 0, and the edit bar's format is left as it was.
        if (!format)
            return 0;
        *format = edit.GetSelectionCharFormat();
        return 1;
    case int32_t(KLN_SETFORMAT): {
        if (!format)
            return 0;
        int start = 0, end = 0;
        edit.GetSel(start, end);
        m_bSelfChange = true;
        // At a bare caret, or when only the size changes, the format goes straight to the
        // selection, so key glyphs in it are resized too. A face or charset change over a
        // selection goes through ApplyFormatToText, which leaves key characters alone.
        if (start == end || (format->dwMask & (CFM_SIZE | CFM_FACE | CFM_CHARSET)) == CFM_SIZE) {
            edit.SetSelectionCharFormat(*format);
            // A direct change to selected text ends the typing run.
            if (start != end)
                m_bUndoSaved = false;
        } else {
            ApplyFormatToText(*format);
        }
        if (start != end)
            m_bRedoAllowed = false;
        m_bSelfChange = false;
        return 1;
    }
    case NM_RETURN:
        setFocus();
        return 0;
    default:
        return 0;
    }
}

void CTestKeyLogView::ApplyFormatToText(const CharFormat& format)
{
    // The edit bar never applies a key face to text.
    if (IsKeyFontFace(format))
        return;
    m_bUndoSaved = false;
    RichEdit& edit = GetRichEditCtrl();
    int start = 0, end = 0;
    edit.GetSel(start, end);
    // The caller's flag is restored rather than cleared, since SETFORMAT sets it around this call.
    const bool wasSelf = m_bSelfChange;
    m_bSelfChange = true;
    int runStart = -1;
    // The selection is split into runs between key characters, each formatted on its own. For [10,
    // 15) with a key at 12, the runs are 10 to 12 and 13 to 15.
    for (int i = start; i < end; ++i) {
        if (IsKeyCharacterAt(i)) {
            if (runStart >= 0)
                edit.SetCharFormat(runStart, i, format);
            runStart = -1;
        } else if (runStart < 0) {
            runStart = i;
        }
    }
    if (runStart >= 0)
        edit.SetCharFormat(runStart, end, format);
    viewport()->update();
    m_bSelfChange = wasSelf;
}

bool CTestKeyLogView::IsKeyCharacterAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    // A block end is never a key character.
    if (!block.isValid() || position >= block.position() + block.length() - 1)
        return false;
    QTextCursor cursor(document());
    // The cursor is placed after the character, because QTextCursor::charFormat reports the format
    // of the character before the cursor.
    cursor.setPosition(position + 1);
    return IsKeyFontFace(FaceOf(cursor.charFormat(), GetRichEditCtrl().GetDefaultCharFormat().FaceName()));
}

// ---- recording and playback ---------------------------------------------------------------------

bool CTestKeyLogView::CharAt(int position, QString* face, char* character) const
{
    const QTextBlock block = document()->findBlock(position);
    // Returns false outside the text and on block ends. The check below also refuses null,
    // paragraph ends and anything above U+00FF, which cannot be a byte glyph.
    if (!block.isValid() || position < 0 || position >= block.position() + block.length() - 1)
        return false;
    const QChar c = document()->characterAt(position);
    if (c.isNull() || IsParagraphEnd(c) || c.unicode() > 0xFF)
        return false;
    QTextCursor cursor(document());
    cursor.setPosition(position + 1);
    *face = FaceOf(cursor.charFormat(), GetRichEditCtrl().GetDefaultCharFormat().FaceName());
    *character = char(c.unicode());
    return true;
}

// Rebuilds m_arKeyPos and marks it valid even when it comes out empty. Blocks and fragments are
// walked in document order, so positions are ascending, which OnKeyLogStart's lower_bound needs.
// In auto-test mode every fragment is scanned and IsKeyGlyphEx decides; otherwise only key-face
// fragments are scanned, with IsKeyGlyph.
int CTestKeyLogView::CollectKeyPositions()
{
    WaitCursor wait;
    CTestKeyLogDoc* document = GetKeyLogDoc();
    KeyLogHost* host = KeyLogHostOf();
    if (!document || !host)
        return 0;
    CRZDevice* device = host->GetDevice();
    CRZ608_Params* params = host->GetParams();
    m_arKeyPos.clear();
    m_bKeyPosValid = true;
    RichEdit& edit = GetRichEditCtrl();
    // Empty text returns before the highlight is cleared.
    if (edit.GetTextLength() == 0)
        return 0;

    m_bSelfChange = true;
    ClearKeyHighlight();
    const bool modified = document->IsModified();
    // With no params, auto-test mode is off.
    const bool extended = params && (uint32_t(params->m_ConstParams.m_nModeFlag) & kModeFlagAutoTest);
    const QString defaultFace = edit.GetDefaultCharFormat().FaceName();
    // The walk reads fragments directly: the selection, the scroll position and the
    // layout stay as they are.
    if (device) {
        for (QTextBlock block = this->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid())
                    continue;
                const QByteArray face = FaceOf(fragment.charFormat(), defaultFace).toLatin1();
                if (!device->IsKeyFont(face.constData()) && !extended)
                    continue;
                const QString text = fragment.text();
                const int base = fragment.position();
                for (int i = 0; i < text.size(); ++i) {
                    const QChar c = text.at(i);
                    if (c.isNull() || IsParagraphEnd(c) || c.unicode() > 0xFF)
                        continue;
                    const uint8_t glyph = uint8_t(c.unicode());
                    const bool key = extended ? device->IsKeyGlyphEx(glyph, face.constData())
                                              : device->IsKeyGlyph(glyph, face.constData());
                    if (key)
                        m_arKeyPos.push_back(int32_t(base + i));
                }
            }
        }
    }
    document->SetModifiedFlag(modified);
    m_bSelfChange = false;
    FlushInput();
    return int(m_arKeyPos.size());
}

void CTestKeyLogView::ClearKeyHighlight()
{
    // Removes the play overlay and turns any coloured text back to black, keeping the modified
    // flag. Afterwards the control's undo history is empty, and the typing run and redo are off.
    CTestKeyLogDoc* document = GetKeyLogDoc();
    if (!document)
        return;
    RichEdit& edit = GetRichEditCtrl();
    const bool modified = document->IsModified();
    // The caller's flag is restored, since CollectKeyPositions and OnKeyLogEnd set it around this
    // call.
    const bool wasSelf = m_bSelfChange;
    m_bSelfChange = true;
    setExtraSelections({});
    // Only fragments that are not black already: a text that is all black is not laid
    // out again.
    std::vector<std::pair<int, int>> coloured;
    for (QTextBlock block = this->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && ColorOf(fragment.charFormat()) != 0)
                coloured.emplace_back(fragment.position(), fragment.position() + fragment.length());
        }
    }
    if (!coloured.empty()) {
        CharFormat black;
        black.dwMask = CFM_COLOR;
        black.crTextColor = 0;
        for (const auto& [from, to] : coloured)
            edit.SetCharFormat(from, to, black);
    }
    document->SetModifiedFlag(modified);
    edit.EmptyUndoBuffer();
    m_bUndoSaved = false;
    m_bRedoAllowed = false;
    m_bSelfChange = wasSelf;
}

COLORREF CTestKeyLogView::ShownColorAt(int position) const
{
    for (const ExtraSelection& selection : extraSelections()) {
        // An overlay colour takes precedence over the text's own colour.
        if (position >= selection.cursor.selectionStart() && position < selection.cursor.selectionEnd())
            return ColorOf(selection.format);
    }
    QTextCursor cursor(document());
    // A position at or past the final paragraph end gives black.
    if (position < 0 || position >= document()->characterCount() - 1)
        return 0;
    cursor.setPosition(position + 1);
    return ColorOf(cursor.charFormat());
}

void CTestKeyLogView::HighlightKey(int index, CKeyTop* key, QList<QTextEdit::ExtraSelection>& overlay,
                                   int* caret)
{
    const int position = m_arKeyPos[size_t(index)];
    QString face;
    char character = 0;
    // A position without a key-face character gets no highlight. For example, in auto-test mode a
    // position collected from an ordinary face is skipped.
    if (!CharAt(position, &face, &character) || !IsKeyFontFace(face))
        return;
    // The key top shows the same glyph that is coloured in the text.
    key->SetGlyph(face, &character);
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document());
    selection.cursor.setPosition(position);
    selection.cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    selection.format.setForeground(ToQColor(key->GetColor()));
    // Qt paints a selection that sets only the text colour not at all where it touches
    // one painted before it, and the next key usually stands right after the current
    // one. A background, even a clear one, has every selection painted.
    selection.format.setBackground(Qt::transparent);
    overlay.append(selection);
    (void)caret;
}

// Colours the current key with current's colour and, when next is given and a key follows, the
// next key with next's colour. The caret goes after the current key, or onto the next key when
// that is coloured. With keys at 4, 9 and 20 and m_nCurKey 1, keys 9 and 20 are coloured and the
// caret lands at 20. Without next, the caret lands at 10 and m_nPrevNextKey becomes 1.
LRESULT CTestKeyLogView::OnKeyLogPlay(CKeyTop* current, CKeyTop* next)
{
    CTestKeyLogDoc* document = GetKeyLogDoc();
    RichEdit& edit = GetRichEditCtrl();
    if (!document || edit.GetTextLength() == 0)
        return 0;
    m_bSelfChange = true;
    const bool modified = document->IsModified();
    const int count = int(m_arKeyPos.size());
    const auto inRange = [count](int index) { return index >= 0 && index < count; };

    // Once m_nCurKey reaches count (past the last key, or nothing to play from OnKeyLogStart), the
    // overlay is left as it was.
    if (count > 0 && m_nCurKey < count) {
        // The overlay is replaced as a whole, so the keys coloured last time turn back.
        QList<QTextEdit::ExtraSelection> overlay;
        int caret = -1;
        // The caret starts at the previous next key, in case no key is coloured this time.
        if (inRange(m_nPrevNextKey))
            caret = m_arKeyPos[size_t(m_nPrevNextKey)];
        // A negative index starts at the first key.
        if (m_nCurKey < 0)
            m_nCurKey = 0;
        if (m_nCurKey < count && current) {
            HighlightKey(m_nCurKey, current, overlay, &caret);
            caret = m_arKeyPos[size_t(m_nCurKey)] + 1;
            m_nPrevCurKey = m_nCurKey;
            if (!next) {
                m_nPrevNextKey = m_nCurKey;
            } else if (m_nCurKey + 1 < count) {
                m_nPrevNextKey = m_nCurKey + 1;
                HighlightKey(m_nPrevNextKey, next, overlay, &caret);
                caret = m_arKeyPos[size_t(m_nPrevNextKey)];
            }
        }
        setExtraSelections(overlay);
        if (caret >= 0) {
            // The view follows the play.
            QTextCursor cursor = textCursor();
            // Clamped to the last position a cursor may take.
            cursor.setPosition(std::min(caret, this->document()->characterCount() - 1));
            setTextCursor(cursor);
        }
    }
    g_lastHighlightFirstLine = edit.GetFirstVisibleLine();
    // The flag is put back and the undo history emptied; the typing run and redo end with each
    // play step.
    document->SetModifiedFlag(modified);
    edit.HideCaret();
    edit.EmptyUndoBuffer();
    m_bUndoSaved = false;
    m_bRedoAllowed = false;
    m_bSelfChange = false;
    return 0;
}

LRESULT CTestKeyLogView::OnKeyLogMove(int32_t step)
{
    CTestKeyLogDoc* document = GetKeyLogDoc();
    if (!document || GetRichEditCtrl().GetTextLength() == 0 || m_arKeyPos.empty())
        return 0;
    const bool modified = document->IsModified();
    // 64-bit arithmetic keeps m_nCurKey + step from overflowing.
    const int64_t count = int64_t(m_arKeyPos.size());
    int64_t index = 0;
    // Step 0 goes to the first key, 0x80000000 (INT32_MIN once cast) to the last, and any other
    // step moves relative to the current key.
    if (step == 0)
        index = 0;
    else if (uint32_t(step) == 0x80000000u)
        index = count - 1;
    else
        index = int64_t(m_nCurKey) + int64_t(step);
    // The result says whether the unclamped index was before the end. With 3 keys, m_nCurKey 2 and
    // step +1, the index is 3, the result is 0 and m_nCurKey stays 2. A step back past the start
    // clamps to 0 and still returns 1.
    const bool result = index < count;
    m_nCurKey = int32_t(std::clamp<int64_t>(index, 0, count - 1));
    GetRichEditCtrl().HideCaret();
    document->SetModifiedFlag(modified);
    return result ? 1 : 0;
}

LRESULT CTestKeyLogView::OnKeyLogStart()
{
    if (!GetKeyLogDoc() || !KeyLogHostOf())
        return 0;
    // Positions are rebuilt only when a user edit has invalidated them.
    if (!m_bKeyPosValid)
        CollectKeyPositions();
    RichEdit& edit = GetRichEditCtrl();
    int start = 0, end = 0;
    edit.GetSel(start, end);
    // The selection collapses to its start, and play begins at the first key at or after it. With
    // keys at 4 and 9, a caret at 5 starts at index 1.
    edit.SetSel(start, start);
    m_nCurKey = m_nPrevCurKey = m_nPrevNextKey = 0;
    m_bSelfChange = true;
    const int count = int(m_arKeyPos.size());
    const auto found = std::lower_bound(m_arKeyPos.begin(), m_arKeyPos.end(), start);
    if (found != m_arKeyPos.end()) {
        m_nCurKey = m_nPrevCurKey = m_nPrevNextKey = int32_t(found - m_arKeyPos.begin());
        edit.HideCaret();
    } else if (count > 0 && start >= edit.GetTextLength()) {
        // A play from the end starts again at the top.
        m_nCurKey = m_nPrevCurKey = m_nPrevNextKey = 0;
        edit.SetSel(m_arKeyPos.front(), m_arKeyPos.front());
        edit.HideCaret();
    } else {
        // With a caret past the last key but not at the text's end, or with no keys, every index
        // becomes count. OnKeyLogPlay then does nothing, and the message is shown.
        m_nCurKey = m_nPrevCurKey = m_nPrevNextKey = count;
        m_bSelfChange = false;
        CpxMessageBox::ShowMessage(kNoMoreDataMessage);
    }
    m_bSelfChange = false;
    // Returns the key count in every case, including when there is nothing left to play.
    return count;
}

LRESULT CTestKeyLogView::OnKeyLogEnd()
{
    if (!GetKeyLogDoc())
        return 0;
    m_bSelfChange = true;
    // Removes the overlay, then gives focus and the caret back for editing.
    ClearKeyHighlight();
    setFocus();
    GetRichEditCtrl().ShowCaret();
    m_bSelfChange = false;
    return 0;
}

// Inserts the key top's glyph at the caret as one character in the key face, black and without
// effects. In insert mode it joins the open run when the caret is at the run's end. In overwrite
// mode it replaces the next character unless that is a paragraph end, saving it first.
LRESULT CTestKeyLogView::OnKeyLogRecord(CKeyTop* key)
{
    CTestKeyLogDoc* document = GetKeyLogDoc();
    KeyLogHost* host = KeyLogHostOf();
    if (!key || !document || !host)
        return 0;
    QString face;
    char character = 0;
    key->GetGlyph(&face, &character);
    // A key top without a key would insert nothing and still restyle and delete.
    if (face.isEmpty() || character == 0)
        return 0;

    RichEdit& edit = GetRichEditCtrl();
    int start = 0, end = 0;
    edit.GetSel(start, end);
    // Outside editor mode a selection collapses to its start, so recording never replaces selected
    // text.
    if (!host->IsEditorMode() && start != end) {
        end = start;
        edit.SetSel(start, start);
    }
    bool replaceNext = false;
    if (start == end) {
        if (!(m_bUndoSaved && start == m_nUndoEnd))
            BeginTypingUndo(start);
        if (!m_bInsertMode && start < edit.GetTextLength() &&
            !IsParagraphEnd(edit.GetTextRange(start, start + 1).front())) {
            SaveReplacedText(start, start + 1);
            replaceNext = true;
        }
    } else {
        BeginTypingUndo(start);
        SaveReplacedText(start, end);
    }
    // The overwritten character is selected, so ReplaceSel types over it.
    if (replaceNext)
        edit.SetSel(start, start + 1);

    CharFormat format = edit.GetSelectionCharFormat();
    format.dwMask =
        CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    format.dwEffects = 0;
    format.crTextColor = 0;
    format.bCharSet = 0;
    format.SetFaceName(face);
    edit.SetSelectionCharFormat(format);
    // The uint8_t cast keeps bytes above 0x7F from turning negative, so every byte maps to U+0000
    // to U+00FF.
    edit.ReplaceSel(QString(QChar(char16_t(uint8_t(character)))), true);
    // The format is set again on the inserted character, so it carries the key face whatever
    // format ReplaceSel gave it.
    edit.SetCharFormat(start, start + 1, format);
    edit.SetSel(start + 1, start + 1);
    m_nUndoEnd = start + 1;
    setFocus();
    m_bRedoAllowed = false;
    return 0;
}

void CTestKeyLogView::customEvent(QEvent* event)
{
    // Anything that is not an app message goes to the base class.
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message) {
        RichEditView::customEvent(event);
        return;
    }
    switch (message->Id()) {
    case WM_APP_KEY_LOG_RECORD:
        // WParam, and for play also LParam, carry CKeyTop pointers; a null pointer makes record
        // return 0 and play skip the current key.
        message->SetResult(OnKeyLogRecord(reinterpret_cast<CKeyTop*>(message->WParam())));
        break;
    case WM_APP_KEY_LOG_PLAY:
        message->SetResult(OnKeyLogPlay(reinterpret_cast<CKeyTop*>(message->WParam()),
                                        reinterpret_cast<CKeyTop*>(message->LParam())));
        break;
    case WM_APP_KEY_LOG_MOVE:
        // The step is WParam's low 32 bits read as signed, so 0x80000000 arrives as INT32_MIN, the
        // go-to-last step.
        message->SetResult(OnKeyLogMove(int32_t(uint32_t(message->WParam()))));
        break;
    case WM_APP_KEY_LOG_START:
        message->SetResult(OnKeyLogStart());
        break;
    case WM_APP_KEY_LOG_END:
        message->SetResult(OnKeyLogEnd());
        break;
    default:
        RichEditView::customEvent(event);
        break;
    }
}
